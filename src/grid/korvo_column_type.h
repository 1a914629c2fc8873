#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace velmar {

// What a grid column holds: text, numbers shown with the "#,###" pattern (en_US symbols), or one of
// a fixed list of items. The type decides the value of a new cell, the display text of a number,
// and how two cell values compare for sorting. An invalid QVariant is an absent value; every
// compare puts it before any present value.
//
// A plain value type: copy it freely.
class KorvoColumnType {
public:
    enum class Kind { Text, Number, Select };

    static KorvoColumnType text(QString defaultValue = {});
    static KorvoColumnType number();
    static KorvoColumnType select(QStringList items);

    Kind kind() const { return _kind; }
    bool isText() const { return _kind == Kind::Text; }
    bool isNumber() const { return _kind == Kind::Number; }
    bool isSelect() const { return _kind == Kind::Select; }

    QVariant defaultValue() const;
    // -1, 0 or 1.
    qint64 compare(const QVariant& a, const QVariant& b) const;
    // The value a cell sorts by (cached by the cell).
    QVariant makeCompareValue(const QVariant& value) const;

    // compare() reduced to plain data, for sorting many rows: compareKeys(sortKey(a), sortKey(b))
    // equals compare(a, b). A text key views the value's own characters, so it is valid only
    // while that value lives unchanged.
    struct SortKey {
        bool present = false;
        double number = 0;
        QStringView text;
        QString converted; // the text of a value that is not one (Qt strings keep their data when
                           // moved)
    };
    SortKey sortKey(const QVariant& value) const;
    int compareKeys(const SortKey& a, const SortKey& b) const;

    // True for numbers: a cell's value is formatted once, when it is first read.
    bool applyFormatOnInit() const { return isNumber(); }
    // Numbers: the "#,###" text; other kinds: the value unchanged.
    QVariant applyFormat(const QVariant& value) const;

    // --- number kind ---
    static constexpr QChar groupSeparator() { return u','; }
    static constexpr QChar decimalSeparator() { return u'.'; }
    static constexpr QChar minusSign() { return u'-'; }
    bool allowNegative() const { return true; }
    bool allowFirstDot() const { return false; }
    // Digits after the pattern's decimal point (none in "#,###").
    int decimalPoint() const { return 0; }
    // The number in a text, tolerant of separators and units: "1,235" gives 1235, "1 234.5 V"
    // 1234.5; 0 when nothing parses. Whole numbers come back as qint64, others as double.
    static QVariant toNumber(const QString& text);
    // "#,###" of a number: group separators, halves rounded away from zero, "-" for negatives.
    static QString formatNumber(double value);

    // --- select kind ---
    const QStringList& items() const { return _items; }
    bool enableColumnFilter() const { return false; }

private:
    explicit KorvoColumnType(Kind kind) : _kind(kind) {}

    Kind _kind;
    QString _textDefault;
    QStringList _items;
};

// The text form of a cell value ("" for an absent one).
QString korvoValueText(const QVariant& value);

} // namespace velmar
