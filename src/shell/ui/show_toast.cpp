#include "shell/ui/show_toast.h"

#include "shell/theme_settings.h"
#include "shell/ui/widget_disposal.h"
#include "shell/ui/window_overlay.h"

#include <QEvent>

#include <algorithm>

namespace velmar {

namespace {

constexpr int horizontalPadding = 24;
constexpr int verticalPadding = 12;
constexpr int cornerRadius = 20;

QString toastStyleSheet() {
    // Black and white at 87 % opacity, the one swapped for the other on the dark theme.
    const QString dark = QStringLiteral("rgba(0, 0, 0, 222)");
    const QString light = QStringLiteral("#ffffff");
    const bool lightTheme =
        ThemeSettings::currentThemeName() == QLatin1String(ThemeSettings::lightTheme);
    return QStringLiteral("QLabel { background-color: %1; color: %2; font-size: %3px; "
                          "border-radius: %4px; padding: %5px %6px; }")
        .arg(lightTheme ? dark : light, lightTheme ? light : dark)
        .arg(ShowToast::fontPixelSize)
        .arg(cornerRadius)
        .arg(verticalPadding)
        .arg(horizontalPadding);
}

} // namespace

ShowToast::ShowToast(const QString& text, QWidget* window) : QLabel(text, window) {
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(toastStyleSheet());
    window_overlay::mark(this);
    window->installEventFilter(this);
}

ShowToast* ShowToast::showToast(const QString& text, QWidget* context, int seconds,
                                TimerSource& timers) {
    QWidget* window = context->window();
    // A toast may be asked for from any handler, a resize or layout handler too.
    disposeWidget(current(window));
    auto* toast = new ShowToast(text, window);
    toast->place();
    toast->show();
    toast->raise();
    timers.singleShot(std::chrono::seconds(seconds), toast, [toast] {
        toast->hide();
        toast->deleteLater();
    });
    return toast;
}

ShowToast* ShowToast::current(const QWidget* window) {
    const auto toasts = window->findChildren<ShowToast*>(QString(), Qt::FindDirectChildrenOnly);
    for (ShowToast* toast : toasts)
        if (!toast->isHidden())
            return toast;
    return nullptr;
}

bool ShowToast::eventFilter(QObject* watched, QEvent* event) {
    // The window's top inset grows and shrinks with the banners there: a changed inset reaches the
    // window as a resize as well, at once while it is visible and when it shows otherwise.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    window_overlay::keepUnderOverlays(this, watched, event);
    return QLabel::eventFilter(watched, event);
}

void ShowToast::place() {
    ensurePolished(); // the style sheet's font and padding decide the size
    const QWidget* window = parentWidget();
    const int available = std::max(window->width() - 2 * sideMargin, 0);
    const QMargins margins = contentsMargins();
    const int natural =
        fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 1;
    const int width = std::min(natural, available);
    const int wrapped = heightForWidth(width);
    const int height = wrapped > 0 ? wrapped : sizeHint().height();
    // Raised in a window too short for the offset (a small dialog), so that no line is cut.
    const int top =
        std::clamp(window->height() - height, 0, window->contentsMargins().top() + topOffset);
    setGeometry((window->width() - width) / 2, top, width, height);
}

} // namespace velmar
