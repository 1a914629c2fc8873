#pragma once

#include <QDialog>
#include <QMessageBox>

class QLabel;
class QScrollArea;

namespace velmar {

// A message window for a text of any length: an icon, the text and "OK". It takes its size once,
// as it is made, from the whole text: as wide as its longest line, wrapping lines that are longer
// than its parent's window is wide, and as high as the wrapped text; a text higher than that
// window scrolls. It is at least as wide as its title needs, so that nothing widens it on its way
// to the screen.
//
// A QMessageBox wraps at half the screen's width whatever the window, so a long text outgrows the
// window and the screen, and it takes its size only in its own show event, after its window was
// made at another size: a window manager that applies the earlier size last leaves its lines cut.
class TextMessageBox : public QDialog {
    Q_OBJECT
public:
    // `text` is plain text, its lines broken by "\n".
    TextMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                   QWidget* parent);

    QMessageBox::Icon icon() const { return _icon; }
    QString text() const;
    // The scroll area that holds the text; it scrolls only for a text higher than the window.
    QScrollArea* textArea() const { return _area; }

private:
    // Sizes the box to its text within `room`, the largest size it may take.
    void fitText(QSize room);

    QMessageBox::Icon _icon;
    QLabel* _text;
    QScrollArea* _area;
};

} // namespace velmar
