#pragma once

#include <QWidget>

class QVariantAnimation;

namespace velmar {

// The dark veil (black at 38 %) laid over a window while one of the card area's dialogs is open;
// it darkens in 200 ms and goes with the dialog.
class ModalBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr int ALPHA = 97; // 38 % of 255
    static constexpr int FADE_MS = 200;

    // Covers `dialog`'s parent window until the dialog is destroyed or hidden.
    static ModalBackdrop* cover(QWidget* dialog);

    // The veil's opacity now, 0 to ALPHA.
    int alpha() const { return _alpha; }
    QVariantAnimation* fade() const { return _fade; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ModalBackdrop(QWidget* window);

    int _alpha = 0;
    QVariantAnimation* _fade;
};

} // namespace velmar
