/*
 * Shows what is known about the box as a bordered panel of headings and values. The constructor
 * creates the value labels empty, arranges them in a grid and then fills them through
 * setBoxInfo(), which can be called again to refresh the texts without rebuilding the panel.
 */
#include "trace/ui/velmar_box_info_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmar {

namespace {

const QString HEADING_STYLE =
    QStringLiteral("font-size: 15px; font-weight: bold; text-decoration: underline;");

QLabel* heading(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(HEADING_STYLE);
    return label;
}

QLabel* value() {
    auto* label = new QLabel;
    label->setStyleSheet(QStringLiteral("font-size: 15px;"));
    // Shows the text literally; by default a QLabel would guess whether it is rich text and
    // interpret markup in it.
    label->setTextFormat(Qt::PlainText);
    // Lets the user select and copy a value, such as the MAC.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

VelmarBoxInfoPage::VelmarBoxInfoPage(const ListAdapterVelmarBox& info, QWidget* parent)
    : QFrame(parent), _mac(value()), _nvsMemory(value()), _hwVersion(value()), _swVersion(value()) {
    setObjectName(QStringLiteral("velmarBoxInfoPage"));
    setStyleSheet(
        QStringLiteral("#velmarBoxInfoPage { border: 1px solid grey; border-radius: 10px; }"));

    auto* grid = new QGridLayout;
    grid->addWidget(heading(QStringLiteral("VelmarBox MAC :")), 0, 0);
    grid->addWidget(_mac, 0, 1);
    grid->addWidget(heading(QStringLiteral("Available NVS memory :")), 1, 0);
    grid->addWidget(_nvsMemory, 1, 1);
    grid->addWidget(heading(QStringLiteral("HW Version :")), 2, 0);
    // The two versions stand side by side, each value in the row below its heading, unlike the
    // rows above, where the value is to the right.
    grid->addWidget(heading(QStringLiteral("SW Version :")), 2, 1);
    grid->addWidget(_hwVersion, 3, 0);
    grid->addWidget(_swVersion, 3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("VelmarBox Information")));
    layout->addLayout(grid);
    layout->addStretch();
    // Comes last, when the labels are in place, and uses the same path as later updates.
    setBoxInfo(info);
}

void VelmarBoxInfoPage::setBoxInfo(const ListAdapterVelmarBox& info) {
    _mac->setText(info.stringMac);
    _nvsMemory->setText(info.stringNvsMemory);
    _hwVersion->setText(info.stringHwVersion);
    _swVersion->setText(info.stringSwVersion);
}

} // namespace velmar
