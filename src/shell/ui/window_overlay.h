#pragma once

class QEvent;
class QObject;
class QWidget;

namespace velmar {

// Toasts and snack bars are children of their window that lie over its content. Content the
// window takes later (a restart builds the whole interface anew) would cover them, as a newer
// child lies over the older ones: it is put under the window's overlays instead, which keep their
// order among themselves. Each overlay calls keepUnderOverlays from its filter of its window.
namespace window_overlay {

// Marks `overlay` as one, made by its constructor.
void mark(QWidget* overlay);
// Puts a child that `event` adds to the overlay's window under the window's overlays, once the
// child is in place.
void keepUnderOverlays(const QWidget* overlay, const QObject* watched, const QEvent* event);

} // namespace window_overlay

} // namespace velmar
