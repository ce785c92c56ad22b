import QtQuick

// What every control that takes a press shares, so that a fix lands once: it
// is a Tab stop and wears the focus ring; a click takes the focus and
// presses; Space presses once however long it is held (the kit's keyboard
// watch lets no repeat of it through: each press may be a save, and a save a
// push to the service); a screen reader's press presses.
// Return and Enter press a focused button before the window's default button
// sees them, as the desktop's toolkits do; a switch or a segment, a setting
// the default button confirms, leaves them to it with `returnPresses` off.
Item {
    id: control
    // Every press, whichever way it came.
    signal activated()
    property bool returnPresses: true
    // The ring, for its shape: `ring.shapeRadius`, `ring.anchors.margins`.
    property alias ring: ring

    function pressKey(event) {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) return false
        if (event.key === Qt.Key_Space) return true
        return returnPresses && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
    }

    activeFocusOnTab: true
    FocusRing {
        id: ring
        z: 1
    }
    TapHandler {
        onTapped: {
            control.forceActiveFocus(Qt.MouseFocusReason)
            control.activated()
        }
    }
    // Accepting the override keeps a window's shortcut on the same key away.
    Keys.onShortcutOverride: (event) => { event.accepted = control.pressKey(event) }
    Keys.onPressed: (event) => {
        if (!control.pressKey(event)) return
        event.accepted = true
        control.activated()
    }
    Accessible.onPressAction: control.activated()
}
