import QtQuick
import Tovrin.Bridge

// The keyboard's mark on the focused control: an outline a little outside the
// control's shape, following its corners. Shown only while the keyboard leads
// (a click shows none) and drawn at once, never animated. In the text's colour,
// not the accent's: an accent ring vanished around the accent-filled controls
// (a switch that is on, the default button, the picked card) and stood out
// from the light page at 2:1 only.
Rectangle {
    id: ring
    objectName: "focusRing"
    // The control the ring marks: its parent unless said otherwise.
    property Item control: parent
    // The corner radius of the control's own shape.
    property real shapeRadius: 0
    readonly property real gap: 2

    anchors.fill: parent
    anchors.margins: -(gap + border.width)
    radius: shapeRadius > 0 ? shapeRadius + gap + border.width : 3
    color: "transparent"
    border.width: 2
    border.color: Ember.text
    visible: control !== null && control.activeFocus && Keyboard.rings
    Accessible.ignored: true
}
