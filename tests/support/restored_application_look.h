#pragma once

#include <QApplication>
#include <QPalette>
#include <QString>

namespace velmar::test {

// The application's palette and style sheet as they were, brought back at the end of the object's
// life. A theme switcher sets both for the whole application and leaves them when it goes, as the
// program's next one sets its own; the test programs' main brings them back after each test.
class RestoredApplicationLook {
public:
    RestoredApplicationLook()
        : _palette(QApplication::palette()), _styleSheet(qApp->styleSheet()) {}
    ~RestoredApplicationLook() {
        // The palette with no style sheet set: one set under a style sheet does not reach the
        // widgets inside scroll areas.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(_palette);
        qApp->setStyleSheet(_styleSheet);
    }
    RestoredApplicationLook(const RestoredApplicationLook&) = delete;
    RestoredApplicationLook& operator=(const RestoredApplicationLook&) = delete;

private:
    QPalette _palette;
    QString _styleSheet;
};

} // namespace velmar::test
