/*
 * Takes over Qt's message handler to keep the text of each warning, dropping other messages, until
 * the destructor reinstalls the previous handler.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velmar::test {

// Collects the warnings given while it lives.
class WarningCollector {
public:
    WarningCollector() {
        _warnings.clear();
        _previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    _warnings.append(text);
            });
    }
    ~WarningCollector() { qInstallMessageHandler(_previous); }
    const QStringList& warnings() const { return _warnings; }

private:
    // Static because a handler is a plain function pointer, so its lambda cannot capture the
    // object; each new collector empties the list.
    static inline QStringList _warnings;
    QtMessageHandler _previous = nullptr;
};

} // namespace velmar::test
