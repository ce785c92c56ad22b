#pragma once

class QQuickWindow;

// A window that opens gives the keys somewhere at once, so that a screen
// reader has something to say and the first key works: its default button
// when it shows one, else its first control. It does so the first time the
// window is active after each show, and only when nothing has the focus yet.
namespace ui {

void focusOnOpening(QQuickWindow& window);

} // namespace ui
