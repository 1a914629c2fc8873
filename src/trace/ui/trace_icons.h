#pragma once

#include <QColor>
#include <QIcon>

namespace velmar {

// The trace sheet's icons, drawn as simple line figures in one colour.
enum class TraceIcon {
    ChevronDown,
    ChevronUp,
    Delete,
    Send,
    FunnelOutlined,
    FunnelWithLines,
    Timer,
    ArrowsOpposed,
    ArrowDown,
    Upload,
    Save,
    Clear,
    Pause,
    Play,
    CircledLeft,
    CircledRight,
    CircledDropDown,
};

QIcon traceIcon(TraceIcon kind, const QColor& colour, int size = 30);

} // namespace velmar
