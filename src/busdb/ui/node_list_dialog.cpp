/*
 * Builds a check box per node from an earlier selection and reads the boxes back into a map on
 * request. The boxes stand in the order of the node names, and that shared position ties a name to
 * its state. The channel takes another route: it goes to the settings store the moment it changes,
 * so cancelling the dialog does not undo it.
 */
#include "busdb/ui/node_list_dialog.h"

#include "busdb/busdb_keys.h"
#include "busdb/import_keys.h"
#include "shell/pref_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmar {

namespace {
// Indexed by _nodeSelectIndex: after a toggle, 1 means all boxes were checked and the button
// offers to clear them, 0 the reverse.
const QStringList nodeSelectLabels{QStringLiteral("SelectAll"), QStringLiteral("UnselectAll")};
}

NodeListDialog::NodeListDialog(const QStringList& nodes, const QMap<QString, bool>& selection,
                               bool isCan, QWidget* parent)
    : QDialog(parent), _nodes(nodes) {
    auto* layout = new QVBoxLayout(this);
    if (isCan) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("select channel"), this);
        auto* channel = new QComboBox(this);
        label->setBuddy(channel);
        row->addWidget(label);
        channel->setObjectName(QStringLiteral("channel"));
        channel->addItems({QString::fromLatin1(CHANNEL0), QString::fromLatin1(CHANNEL1)});
        // Set before the signal is connected, so that showing the stored channel does not write it
        // back. A text matching neither entry leaves the first one selected.
        channel->setCurrentText(PrefService::getString(QString::fromLatin1(CAN_CHANNEL))
                                    .value_or(QString::fromLatin1(CHANNEL_CHOICE_DEFAULT)));
        connect(channel, &QComboBox::currentTextChanged, this, [](const QString& value) {
            PrefService::setString(QString::fromLatin1(CAN_CHANNEL), value);
        });
        row->addWidget(channel);
        layout->addLayout(row);
    }
    layout->addWidget(new QLabel(isCan ? QStringLiteral("checkin simulation nodes:")
                                       : QStringLiteral("checkin simulation slaves:"),
                                 this));
    // Has no parent here: the scroll area takes ownership in setWidget.
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    for (const QString& node : nodes) {
        auto* box = new QCheckBox(node, list);
        // A node missing from the earlier selection starts checked.
        box->setChecked(selection.value(node, true));
        listLayout->addWidget(box);
        _boxes.append(box);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    // Tab goes from box to box and brings each into sight: the area is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scroll);

    auto* buttons = new QDialogButtonBox(this);
    _selectAll =
        buttons->addButton(nodeSelectLabels.at(_nodeSelectIndex), QDialogButtonBox::ActionRole);
    connect(_selectAll, &QPushButton::clicked, this, &NodeListDialog::toggleAll);
    connect(buttons->addButton(QStringLiteral("cancel"), QDialogButtonBox::RejectRole),
            &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole),
            &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// The index starts at 1, so the first click clears every box, even when some were already
// unchecked: it follows the clicks on this button, not those on single boxes.
void NodeListDialog::toggleAll() {
    _nodeSelectIndex = _nodeSelectIndex == 1 ? 0 : 1;
    for (QCheckBox* box : _boxes)
        box->setChecked(_nodeSelectIndex == 1);
    _selectAll->setText(nodeSelectLabels.at(_nodeSelectIndex));
}

// Equal node names share one entry, and the later box decides it.
QMap<QString, bool> NodeListDialog::selection() const {
    QMap<QString, bool> result;
    for (qsizetype i = 0; i < _nodes.size(); ++i)
        result.insert(_nodes.at(i), _boxes.at(i)->isChecked());
    return result;
}

} // namespace velmar
