#pragma once

#include <QColor>
#include <QIcon>

namespace velmar {

// The app bar's icons, drawn as simple line figures in one colour so they follow the theme.
namespace AppBarIcons {

enum class Figure {
    Chart,
    Bell,
    Folder,
    Wifi,
    WifiOff,
    Usb,
    BusLoad,
    Play,
    Sync,
    Channel,
    Schedule,
    Refresh,
    Menu,
    Drawer,
};

inline constexpr int SIZE = 30;

QIcon icon(Figure figure, const QColor& colour);

} // namespace AppBarIcons

} // namespace velmar
