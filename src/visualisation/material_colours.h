/*
 * Provides shared colour constants for drawing code as small inline functions, which lets several
 * source files include them without duplicate definitions.
 */
#pragma once

#include <QColor>

// The named colours of the instruments and pies (the Material palette's primary shades).
namespace velmar::material {

// The value is laid out as 0xAARRGGBB: FF is full opacity, followed by red 76, green 175 and blue
// 80.
inline QColor green() {
    return QColor::fromRgba(0xFF4CAF50);
}
inline QColor orange() {
    return QColor::fromRgba(0xFFFF9800);
}
inline QColor indigo() {
    return QColor::fromRgba(0xFF3F51B5);
}
inline QColor red() {
    return QColor::fromRgba(0xFFF44336);
}
inline QColor redAccent() {
    return QColor::fromRgba(0xFFFF5252);
}
inline QColor blue() {
    return QColor::fromRgba(0xFF2196F3);
}
inline QColor blueAccent() {
    return QColor::fromRgba(0xFF448AFF);
}
inline QColor greenAccent() {
    return QColor::fromRgba(0xFF69F0AE);
}
inline QColor grey() {
    return QColor::fromRgba(0xFF9E9E9E);
}
inline QColor brown() {
    return QColor::fromRgba(0xFF795548);
}
inline QColor lightGreen() {
    return QColor::fromRgba(0xFFC8E6C9);
}

} // namespace velmar::material
