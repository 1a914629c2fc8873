#pragma once

#include "boxlink/appl_port.h"
#include "trace/my_filter_message_dialog_state.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmar {

class TraceIdentifierFilter;

// The identifier filter dialog: a check list of the known identifiers narrowed by a search field,
// "set to Velmarbox" (sends the checked identifiers as the box's filter; the dialog stays open),
// the select-all button and "OK", which stores the choice and closes the dialog.
//
// The search field edits the application's shared filter text: the dialog opens with
// `searchText` and reports each edit through searchTextChanged().
class MyFilterMessageDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString TITLE = QStringLiteral("Configuration of Trace Filter :");

    // `idTexts`: the identifier keys; `boolValue`: whether each is checked.
    MyFilterMessageDialog(ApplPort* boxPort, QStringList idTexts, QList<bool> boolValue,
                          const QString& searchText = {}, QWidget* parent = nullptr);

    // buildFilterDialog: opens the dialog, modal, for the filter's identifiers and hands the
    // filter dialogClosed() once it has closed, whichever way.
    static MyFilterMessageDialog* buildFilterDialog(TraceIdentifierFilter& filter,
                                                    ApplPort* boxPort, const QString& searchText,
                                                    QWidget* parent);

    const MyFilterMessageDialogState& state() const { return _state; }
    QLineEdit* searchField() const { return _searchField; }
    QListWidget* list() const { return _list; }
    QPushButton* setToBoxButton() const { return _setToBox; }
    QPushButton* selectButton() const { return _select; }
    QPushButton* okButton() const { return _ok; }

signals:
    void searchTextChanged(const QString& text);

private:
    void fillList();
    void onItemChanged(int row, bool checked);
    void sendToBox();
    void accept() override;

    QPointer<ApplPort> _boxPort;
    QList<bool> _boolValue;
    MyFilterMessageDialogState _state;
    QLineEdit* _searchField;
    QListWidget* _list;
    QPushButton* _setToBox;
    QPushButton* _select;
    QPushButton* _ok;
    bool _filling = false;
};

} // namespace velmar
