#pragma once

#include <QObject>
#include <QString>

namespace velmar {

// The one filter text behind the filter fields of the go-to dialog, the trace's message filter
// and the signal chooser: each field edits it, so a field opens with the text last typed into any
// of them. The application makes one and hands it to every view with such a field.
class SharedFilterText : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& text() const { return _text; }
    void setText(const QString& text) {
        if (text == _text)
            return;
        _text = text;
        emit textChanged(_text);
    }

signals:
    void textChanged(const QString& text);

private:
    QString _text;
};

} // namespace velmar
