/*
 * Keeps a filtered view over a full list of identifiers and their checked states. A search fills
 * _dynPositions, which maps listed rows to positions in the full list, and the shown texts and
 * states are rebuilt from it. Row changes go back through that map to the caller's list, from
 * which the box command and the stored flags are made.
 */
#include "trace/my_filter_message_dialog_state.h"

#include "shell/pref_service.h"
#include "trace/trace_filter_flags.h"
#include "trace/trace_keys.h"

namespace velmar {

namespace {

const QString HEX_PREFIX = QStringLiteral("0x");

int storedSelectCounter() {
    const qint64 counter =
        PrefService::getInt(QString::fromLatin1(FILTER_PREF_COUNTER)).value_or(0);
    // Any stored value but 1 counts as 0, so the counter is always a valid index into selectTexts.
    return counter == 1 ? 1 : 0;
}

// "0x" + the upper-case piece of the search between its first and second "0x" (or the whole
// search when it does not start with "0x"). "0X" is the same prefix.
QString needleOf(const QString& search) {
    if (!search.startsWith(HEX_PREFIX, Qt::CaseInsensitive))
        return HEX_PREFIX + search.toUpper();
    // Looking from 2 on skips the leading prefix: "0x1a0x2b" has its second at 4, so the piece is
    // "1a" and the needle "0x1A".
    const qsizetype second = search.indexOf(HEX_PREFIX, 2, Qt::CaseInsensitive);
    const QString piece = second < 0 ? search.mid(2) : search.mid(2, second - 2);
    return HEX_PREFIX + piece.toUpper();
}

} // namespace

MyFilterMessageDialogState::MyFilterMessageDialogState(QStringList idTexts, QList<bool>& boolValue,
                                                       const QString& searchText)
    : _idTexts(std::move(idTexts)), _boolValue(boolValue), _selectCounter(storedSelectCounter()) {
    // Reads the member, as the parameter has been moved from; the shown texts must be complete
    // before the search runs over them.
    _argIdSt.reserve(_idTexts.size());
    for (const QString& key : std::as_const(_idTexts))
        _argIdSt.append(HEX_PREFIX + key);
    setSearchText(searchText);
}

void MyFilterMessageDialogState::setSearchText(const QString& text) {
    _dynPositions.clear();
    if (!text.isEmpty()) {
        const QString needle = needleOf(text);
        // A file may spell an identifier in lower case: each spelling is listed, and found.
        for (qsizetype i = 0; i < _argIdSt.size(); ++i)
            if (_argIdSt[i].contains(needle, Qt::CaseInsensitive))
                _dynPositions.append(i);
    }
    if (_dynPositions.isEmpty())
        for (qsizetype i = 0; i < _argIdSt.size(); ++i)
            _dynPositions.append(i);

    _dynargIdSt.clear();
    _booldynValue.clear();
    for (qsizetype position : std::as_const(_dynPositions)) {
        _dynargIdSt.append(_argIdSt[position]);
        // A position past the end of the caller's list shows as checked.
        _booldynValue.append(_boolValue.value(position, true));
    }
}

void MyFilterMessageDialogState::setChecked(qsizetype row, bool checked) {
    if (row < 0 || row >= _dynPositions.size())
        return;
    _booldynValue[row] = checked;
    // The row counts only listed entries; writing to the full position too keeps the choice when
    // the next search rebuilds the rows.
    const qsizetype position = _dynPositions[row];
    if (position < _boolValue.size())
        _boolValue[position] = checked;
}

// The stored counter is read again first, so it decides what this press does, not the value held
// since construction. With 0 stored, everything is checked, 1 is stored and the label becomes
// "UnselectAll"; the next press unchecks everything and stores 0.
void MyFilterMessageDialogState::pressSelectButton() {
    _selectCounter = storedSelectCounter();
    _allShown = _selectCounter == 0;
    _boolValue.fill(*_allShown);
    for (qsizetype row = 0; row < _dynPositions.size(); ++row)
        _booldynValue[row] = _boolValue.value(_dynPositions[row], true);
    _selectCounter = (_selectCounter + 1) % 2;
    PrefService::setInt(QString::fromLatin1(FILTER_PREF_COUNTER), _selectCounter);
}

QString MyFilterMessageDialogState::boxFilterCommand(const QStringList& idTexts,
                                                     const QList<bool>& checked) {
    QString command = QString::fromLatin1(SET_VELMARBOX_FILTER);
    QStringList keys;
    // Stops at the shorter list. Checked keys 1A0 and 2B0 give the command name, then
    // "1A0\n2B0\n\t", with nothing between name and first key.
    for (qsizetype i = 0; i < checked.size() && i < idTexts.size(); ++i)
        if (checked[i])
            keys.append(QString(idTexts[i]).remove(HEX_PREFIX));
    command += keys.join(QLatin1Char('\n'));
    command += QStringLiteral("\n\t");
    return command;
}

QString MyFilterMessageDialogState::boxFilterCommand() const {
    return boxFilterCommand(_idTexts, _boolValue);
}

void MyFilterMessageDialogState::storeFlags() const {
    // _allShown has no value until the select button is pressed.
    TraceFilterFlags::store(_idTexts, _boolValue, _allShown);
}

} // namespace velmar
