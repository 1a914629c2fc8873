/*
 * Recognises setting keys built from fixed parts and a trailing number, and splits them into those
 * parts. A view of the key is consumed from left to right: each matched part is cut off, and what
 * remains must be a number in the accepted form. A key that departs from the pattern at any point
 * gives nullopt, never a partial result.
 */
#include "shell/built_setting_keys.h"

#include <QByteArray>

#include <array>
#include <limits>

namespace velmar::built_setting_keys {

namespace {

// Both slot bounds are inclusive. No name in the table is a prefix of another, so the order of its
// entries does not affect matching.
struct Element {
    std::string_view name;
    qint64 firstSlot;
    qint64 lastSlot;
};

// The plot slots count up to the number of messages of the database.
constexpr std::array<Element, 5> elements{{
    {"ICON_ELEMENTS", 0, 29},
    {"GAUGE_ELEMENTS", 0, 5},
    {"SET_PLOT_ELEMENTS", 0, std::numeric_limits<int>::max()},
    {"SET_GRID_STAT_ELEMENTS", 0, 5},
    {"BottomNavigationBar", 1, 4},
}};

// On a mismatch rest stays untouched, which lets the caller try the next alternative on the same
// text.
bool takePrefix(std::string_view& rest, std::string_view prefix) {
    if (!rest.starts_with(prefix))
        return false;
    rest.remove_prefix(prefix.size());
    return true;
}

// A number in decimal as the application writes one: digits without a leading zero, within int.
std::optional<qint64> decimal(std::string_view text) {
    // Ten digits are the length of the largest int, 2147483647, and even 9999999999 fits in
    // qint64, so the sum cannot overflow before the range check.
    constexpr std::size_t mostDigits = 10;
    // "0" passes but "07" does not, so each number has one spelling.
    if (text.empty() || text.size() > mostDigits || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<LayoutSlot> layoutSlot(std::string_view rest) {
    LayoutSlot parts{};
    if (takePrefix(rest, "CAN Variant")) {
        parts.variant = "CAN Variant";
        if (takePrefix(rest, "channel0"))
            parts.channel = "channel0";
        else if (takePrefix(rest, "channel1"))
            parts.channel = "channel1";
        else
            return std::nullopt;
    } else if (takePrefix(rest, "LIN Variant") && takePrefix(rest, "channel0")) {
        parts.variant = "LIN Variant";
        parts.channel = "channel0";
    } else {
        return std::nullopt;
    }
    for (const Element& element : elements) {
        if (!takePrefix(rest, element.name))
            continue;
        // The whole remainder must be the number: "CAN Variantchannel1GAUGE_ELEMENTS5" gives slot
        // 5, while a 6 or trailing text is refused.
        const std::optional<qint64> slot = decimal(rest);
        if (!slot || *slot < element.firstSlot || *slot > element.lastSlot)
            return std::nullopt;
        parts.element = element.name;
        parts.slot = *slot;
        return parts;
    }
    return std::nullopt;
}

// "DIAG_LIST12" gives 12; "DIAG_LIST" alone gives nullopt.
std::optional<qint64> serviceGroup(std::string_view rest) {
    if (!takePrefix(rest, "DIAG_LIST"))
        return std::nullopt;
    return decimal(rest);
}

// A key with a character beyond ASCII is none of these: its UTF-8 bytes match no part.
std::optional<LayoutSlot> layoutSlot(const QString& key) {
    // The named array keeps the bytes alive while the view is parsed; the resulting parts come
    // from literals and the table, not from these bytes.
    const QByteArray utf8 = key.toUtf8();
    return layoutSlot(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

std::optional<qint64> serviceGroup(const QString& key) {
    const QByteArray utf8 = key.toUtf8();
    return serviceGroup(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace velmar::built_setting_keys
