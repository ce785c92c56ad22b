import QtQuick
import QtQuick.Controls

// A page's scroll bar as a screen reader reads it: how far down the page is
// scrolled, in pixels, out of how far it scrolls.
ScrollBar {
    required property Flickable page
    readonly property real value: page.contentY
    readonly property real from: 0
    readonly property real to: Math.max(0, page.contentHeight - page.height)
}
