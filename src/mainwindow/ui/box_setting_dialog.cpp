/*
 * Builds the common frame of the box-setting dialogs and the means to fill it. The constructor
 * stacks the heading, an empty content column and a button row inside a bordered frame. Callers
 * add their controls to the content column and their buttons through addButton(). Content and
 * buttons are separate layouts, so clearContent() empties the one without touching the other.
 */
#include "mainwindow/ui/box_setting_dialog.h"

#include "shell/theme_settings.h"
#include "shell/ui/widget_disposal.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

// Nested layouts are emptied first: their widgets belong to the dialog, not to the layout, and
// would stay on screen if only the layout were deleted.
void deleteItems(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Out of the dialog at once; deleted later, as the drawing may run in its handler.
        disposeWidget(item->widget());
        if (QLayout* inner = item->layout())
            deleteItems(inner);
        delete item;
    }
}

} // namespace

BoxSettingDialog::BoxSettingDialog(const QString& title, QWidget* parent) : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setModal(true);
    const bool light =
        ThemeSettings::currentThemeName() == QLatin1String(ThemeSettings::lightTheme);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("boxSettingFrame"));
    // The selector names the frame because a plain QFrame rule would also put the border on
    // labels, which derive from QFrame.
    frame->setStyleSheet(QStringLiteral("#boxSettingFrame { border: 1px solid grey; "
                                        "border-radius: 10px; }"));
    outer->addWidget(frame);

    auto* column = new QVBoxLayout(frame);
    auto* heading = new QLabel(title, frame);
    heading->setObjectName(QStringLiteral("title"));
    QFont font = heading->font();
    font.setPointSize(15);
    font.setBold(true);
    font.setUnderline(true);
    heading->setFont(font);
    heading->setStyleSheet(light ? QStringLiteral("color: grey;")
                                 : QStringLiteral("color: white;"));
    column->addWidget(heading);
    _content = new QVBoxLayout;
    column->addLayout(_content);
    _buttons = new QHBoxLayout;
    _buttons->addStretch();
    column->addLayout(_buttons);
}

void BoxSettingDialog::clearContent() {
    deleteItems(_content);
}

QPushButton* BoxSettingDialog::addButton(const QString& text, std::function<void()> onClick) {
    auto* push = new QPushButton(text, this);
    push->setObjectName(text);
    // Otherwise Enter in a text field could press one of these buttons.
    push->setAutoDefault(false);
    // An empty function is left unconnected, since calling it would throw.
    if (onClick)
        connect(push, &QPushButton::clicked, this, std::move(onClick));
    _buttons->addWidget(push);
    return push;
}

QPushButton* BoxSettingDialog::button(const QString& text) const {
    return findChild<QPushButton*>(text);
}

} // namespace velmar
