/*
 * Fills one secondary window from its role: the role's first text becomes the title, and the
 * caller's factory builds what goes inside. With an empty factory a centred label describes the
 * editor instead.
 */
#include "shell/ui/secondary_window_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmar {

SecondaryWindowView::SecondaryWindowView(SecondaryWindowRole role,
                                         const SecondaryWindowContent& content, QWidget* parent)
    : QWidget(parent), _role(std::move(role)) {
    // The parameter has been moved from by now, so the body reads only _role.
    setWindowTitle(_role.args1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty std::function tests false and would throw if called.
    if (content) {
        layout->addWidget(content(_role, this));
        return;
    }
    const QString editor = _role.opensUdsEditor()
                               ? QStringLiteral("UDS data-block editor")
                               : QStringLiteral("protocol editor, handler %1").arg(_role.handler);
    auto* text = new QLabel(
        QStringLiteral("%1\n%2 (window %3)").arg(_role.args1, editor).arg(_role.windowId), this);
    text->setObjectName(QStringLiteral("editorDescription"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
}

} // namespace velmar
