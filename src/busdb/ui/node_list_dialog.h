#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>

class QCheckBox;
class QPushButton;

namespace velmar {

// The node dialog of the imports: one check box per node for the nodes the box simulates, a
// select-all toggle and, for a DBC, the channel (stored in CAN_CHANNEL when changed).
class NodeListDialog : public QDialog {
    Q_OBJECT
public:
    NodeListDialog(const QStringList& nodes, const QMap<QString, bool>& selection, bool isCan,
                   QWidget* parent = nullptr);

    QMap<QString, bool> selection() const;

private:
    void toggleAll();

    QStringList _nodes;
    QList<QCheckBox*> _boxes;
    QPushButton* _selectAll = nullptr;
    int _nodeSelectIndex = 1;
};

} // namespace velmar
