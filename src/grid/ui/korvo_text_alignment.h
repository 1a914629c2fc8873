#pragma once

#include "grid/korvo_column.h"

#include <Qt>

namespace velmar {

// The horizontal alignment a column asks for, as Qt draws and edits text (left to right).
inline Qt::Alignment alignmentOf(KorvoColumnTextAlign align) {
    switch (align) {
    case KorvoColumnTextAlign::center:
        return Qt::AlignHCenter;
    case KorvoColumnTextAlign::right:
    case KorvoColumnTextAlign::end:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace velmar
