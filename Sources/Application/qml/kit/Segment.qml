import QtQuick
import Tovrin.Bridge

// One choice of a row of segments (EmberSegmented, AdviceSegmented) as the
// keys and a screen reader meet it: a radio button of the row's group. The
// keyboard meets the row once, on the selected segment (the first while none
// is) or the one the focus is on until it moves on; an arrow presses the
// neighbour, and the focus goes along.
Pressable {
    id: segment
    required property int index
    // The Repeater that made the row.
    property Repeater siblings
    property int selectedIndex: -1
    readonly property bool selected: selectedIndex === index
    property string label

    function step(by) {
        const to = Keyboard.neighbour(index, siblings.count, by)
        if (to < 0 || to === index) return
        const next = siblings.itemAt(to)
        next.activated()
        next.forceActiveFocus(Qt.TabFocusReason)
    }

    returnPresses: false
    ring.shapeRadius: height / 2
    activeFocusOnTab: activeFocus || index === Math.max(selectedIndex, 0)
    Keys.onLeftPressed: step(-1)
    Keys.onUpPressed: step(-1)
    Keys.onRightPressed: step(+1)
    Keys.onDownPressed: step(+1)
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onToggleAction: segment.activated()
}
