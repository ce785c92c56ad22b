import QtQuick
import Tovrin.Bridge

// A limit slider as the keys and a screen reader meet it (the panel's gauge,
// Settings' bar): a Tab stop on the 20 … 100 scale; the arrows step one,
// Page Up and Page Down ten, Home and End go to either end. Its host draws
// it, names it, and takes each step asked (`stepAsked`) and each value a
// screen reader sets (`valueAsked`) as it takes a drag.
Item {
    id: slider
    // The limit, which a screen reader reads with the scale below.
    property real value
    readonly property int from: 20
    readonly property int to: 100
    readonly property int stepSize: 1
    signal stepAsked(int by)
    signal valueAsked(real value)
    // Called by the accessibility bridge for a value set.
    function accessibleSetValue(value) { valueAsked(value) }

    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        const by = Keyboard.sliderStep(event.key)
        if (by === 0) return
        slider.stepAsked(by)
        event.accepted = true
    }
    Accessible.role: Accessible.Slider
    Accessible.onIncreaseAction: slider.stepAsked(+1)
    Accessible.onDecreaseAction: slider.stepAsked(-1)
}
