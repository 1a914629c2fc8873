#pragma once

#include <QDialog>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace velmar {

// The frame every box-setting dialog shares: corners of radius 10 with a grey border, the title
// underlined in bold 15-point type (grey on the light theme, white on the dark one), the content
// and a row of buttons. The dialog is deleted when it closes.
class BoxSettingDialog : public QDialog {
    Q_OBJECT
public:
    BoxSettingDialog(const QString& title, QWidget* parent);

    QVBoxLayout* content() const { return _content; }
    // Removes the content, for a dialog that draws itself again.
    void clearContent();
    // A button at the end of the row; its object name is its text.
    QPushButton* addButton(const QString& text, std::function<void()> onClick);
    // The button labelled `text`, or null.
    QPushButton* button(const QString& text) const;

private:
    QVBoxLayout* _content = nullptr;
    QHBoxLayout* _buttons = nullptr;
};

} // namespace velmar
