#pragma once

#include <QWidget>

namespace velmar {

// The dark veil (black at 38 %) laid over a window while one of the card area's dialogs is open;
// it goes with the dialog.
class ModalBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr int ALPHA = 97; // 38 % of 255

    // Covers `dialog`'s parent window until the dialog is destroyed or hidden.
    static ModalBackdrop* cover(QWidget* dialog);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ModalBackdrop(QWidget* window);
};

} // namespace velmar
