#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace velmar {

// The main window's sizes on a screen whose work area (the screen less its panels) is given.
// The window opens at the size stored at the last close and is never larger than the work area,
// frame included; its smallest size is 800 by 800 where the work area allows it, so that every
// control stays reachable on a 1280 x 800 screen with a 768-px-high work area too.
namespace WindowSize {

// Height of a window manager's title bar and borders, which the work area must hold besides the
// window's own size (the real frame is known only once the window is shown).
inline constexpr int FRAME_ALLOWANCE = 40;
// The frame assumed until the window manager has framed the window.
inline constexpr QMargins GUESSED_FRAME{0, FRAME_ALLOWANCE, 0, 0};
inline constexpr QSize PREFERRED_MINIMUM{800, 800};

// The largest client size that fits the work area with `frame` around it.
QSize largest(const QRect& workArea, const QMargins& frame = GUESSED_FRAME);
// The window's minimum size on the work area.
QSize minimum(const QRect& workArea, const QMargins& frame = GUESSED_FRAME);
// Where a window that wants to be `wanted` large opens: its client area, at most as large as fits
// the work area with `frame` around it, placed so that the frame is centred in the work area.
QRect placement(QSize wanted, const QRect& workArea, const QMargins& frame);
// The opening size: the stored one (none or not positive: the preferred minimum), held between
// the minimum and the largest; the size placement() gives it with the frame guessed.
QSize opening(double storedWidth, double storedHeight, const QRect& workArea);
// The size stored at the last close, which the window asks for when it opens (a side not stored:
// the preferred minimum's); settings of an older version hold only `contextwidth` and
// `contextHeigth`, whose height the close made 60 px larger than the page.
QSize wantedFromSettings();
// The opening size of the size stored at the last close.
QSize openingFromSettings(const QRect& workArea);
// Stores the size of a window the user closed, to open at it again.
void storeOpening(const QSize& size);

} // namespace WindowSize

} // namespace velmar
