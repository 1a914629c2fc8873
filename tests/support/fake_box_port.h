#pragma once

#include "cards/card_services.h"

#include <QObject>
#include <QStringList>

namespace velmar::test {

// A box port for the message cards without a link: tests push received chunks with receive() and
// read the commands written in `commands`.
class FakeBoxPort : public QObject, public BoxPortLink {
    Q_OBJECT
public:
    bool listening() const override { return _listening; }

    QMetaObject::Connection takeInput(QObject* receiver,
                                      std::function<void(const QByteArray&)> onChunk) override {
        _listening = true;
        return QObject::connect(this, &FakeBoxPort::received, receiver, std::move(onChunk));
    }

    bool write(const QString& command) override {
        commands.append(command);
        return true;
    }

    void receive(const QByteArray& chunk) { emit received(chunk); }

    QStringList commands;

signals:
    void received(const QByteArray& chunk);

private:
    bool _listening = false;
};

} // namespace velmar::test
