#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace velmar {

// The list row the preference controls share: the title, the description below it and the
// control at the row's end, which takes the title as its accessible name and the description as
// its accessible description. A click anywhere on the row outside the control is a tap. A row
// without a control of its own (one that opens a dialog, say) is the control: the keyboard
// reaches it, Enter or Space taps it, and a screen reader takes it for a button named after its
// title.
class PreferenceRow : public QWidget {
    Q_OBJECT
public:
    PreferenceRow(const QString& title, const QString& desc, QWidget* parent = nullptr);

    QString title() const;

signals:
    void tapped();

protected:
    void setTrailing(QWidget* control);
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* _title;
    QLabel* _description = nullptr;
    QHBoxLayout* _layout;
};

} // namespace velmar
