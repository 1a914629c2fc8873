#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// The box command that sets the box's own identifier filter.
inline constexpr auto SET_VELMARBOX_FILTER = "SET_VELMARBOX_FILTER";

// The logic of the identifier filter dialog: the listed entries narrowed by a search text, the
// checkboxes, the select-all button whose state outlives the dialog in "FILTER_PREF_COUNTER", the
// box filter command, and the flags stored on OK. The checked list `boolValue` belongs to the
// caller and is changed in place.
//
// User-interface thread only.
class MyFilterMessageDialogState {
public:
    static inline const QStringList selectTexts{QStringLiteral("SelectAll"),
                                                QStringLiteral("UnselectAll")};

    // `idTexts`: the identifier keys without "0x"; the shown texts are "0x" + each key.
    // `boolValue`: one checked state per key (the caller's list, which must outlive the state).
    MyFilterMessageDialogState(QStringList idTexts, QList<bool>& boolValue,
                               const QString& searchText = {});

    const QStringList& argIdSt() const { return _argIdSt; }
    // The entries now listed, and their checked states.
    const QStringList& dynargIdSt() const { return _dynargIdSt; }
    const QList<bool>& booldynValue() const { return _booldynValue; }
    const QList<bool>& boolValue() const { return _boolValue; }

    // Lists the entries whose shown text contains the search, in upper or lower case: "1a" and
    // "0x1a" both list those containing "0x1A" or "0x1a"; an empty search, or one that matches
    // nothing, lists everything.
    void setSearchText(const QString& text);

    // Checkbox of listed row `row` set to `checked`.
    void setChecked(qsizetype row, bool checked);

    // The select button's label, and its press: switches every identifier, listed or not, and at
    // OK the choices kept for identifiers that are not listed too.
    const QString& selectButtonText() const { return selectTexts[_selectCounter]; }
    void pressSelectButton();

    // "SET_VELMARBOX_FILTER", the checked identifier keys each followed by a line feed, a tab.
    QString boxFilterCommand() const;
    static QString boxFilterCommand(const QStringList& idTexts, const QList<bool>& checked);

    // OK: stores the flags and their number; after a press of the select button the choices kept
    // for identifiers not listed follow its last press.
    void storeFlags() const;

private:
    QStringList _idTexts;
    QStringList _argIdSt;
    QList<bool>& _boolValue;
    QList<bool> _booldynValue;
    QStringList _dynargIdSt;
    QList<qsizetype> _dynPositions; // position of each listed entry among all entries
    int _selectCounter = 0;
    // What the last press of the select button made of every identifier: shown (true) or hidden.
    std::optional<bool> _allShown;
};

} // namespace velmar
