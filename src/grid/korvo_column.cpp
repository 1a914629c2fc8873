/*
 * Turns a column's values into text for type formatting, for display and for editing, and names
 * the column enums. A formatter, when set, replaces the type's formatting for display, while in
 * editing a number column bypasses it.
 */
#include "grid/korvo_column.h"

#include "grid/korvo_key.h"

namespace velmar {

QString toString(KorvoColumnTextAlign value) {
    // Indexed by the enumerator's integer value, so the names must stay in the enumerators' order.
    static const char* const names[] = {"start", "left", "center", "right", "end"};
    return QStringLiteral("KorvoColumnTextAlign.") + QLatin1String(names[int(value)]);
}

QString toString(KorvoColumnFrozen value) {
    static const char* const names[] = {"none", "start", "end"};
    return QStringLiteral("KorvoColumnFrozen.") + QLatin1String(names[int(value)]);
}

QString toString(KorvoColumnSort value) {
    static const char* const names[] = {"none", "ascending", "descending"};
    return QStringLiteral("KorvoColumnSort.") + QLatin1String(names[int(value)]);
}

KorvoColumn::KorvoColumn(QString title, QString field, KorvoColumnType type)
    : title(std::move(title)), field(std::move(field)), type(std::move(type)), _key(newKorvoKey()) {
}

QString KorvoColumn::titleWithGroup() const {
    // Groups are one level deep and have no ancestors, so only the column's own title remains.
    return title;
}

QString KorvoColumn::formattedValueForType(const QVariant& value) const {
    if (type.isNumber())
        return type.applyFormat(value).toString();
    return korvoValueText(value);
}

QString KorvoColumn::formattedValueForDisplay(const QVariant& value) const {
    return formatter ? formatter(value) : formattedValueForType(value);
}

QString KorvoColumn::formattedValueForDisplayInEditing(const QVariant& value) const {
    if (type.isNumber()) {
        QString text = korvoValueText(value);
        const qsizetype dot = text.indexOf(u'.');
        // Only the first dot is replaced: with a comma as separator, the text 12.5 is edited as
        // 12,5.
        if (dot >= 0)
            text[dot] = KorvoColumnType::decimalSeparator();
        return text;
    }
    // Formatted text appears in editing only for a read-only or select column that asks for it;
    // otherwise the editor gets the value's own text.
    if (formatter && applyFormatterInEditing && (readOnly || type.isSelect()))
        return formatter(value);
    return korvoValueText(value);
}

bool KorvoColumn::isShowRightIcon() const {
    // One condition is enough: a sorted column shows the icon even with menu and resizing off.
    return enableContextMenu || enableDropToResize || sort != KorvoColumnSort::none;
}

} // namespace velmar
