import QtQuick

// Where the keys go as the view builds its step anew (on every change of the
// model its rows and buttons are made again, and the control that had the
// focus goes with them): a new step gives them to its first control, the
// screen's own before the footer's default button; the same step made again
// (a profile picked, a poll's news) gives them back to the control of the
// same name, or the first control when it is gone. A new step's words go
// with the keys: the control they land on describes the step until the keys
// leave it, so a screen reader says them once, as the step appears.
QtObject {
    id: keeper
    required property Item view
    required property Item screen
    required property Item footer
    property string step
    property string words

    // The control that says the step, and its own description meanwhile.
    property Item introduced: null
    property string ownDescription
    function introduce(target) {
        leave()
        if (words.length === 0) return
        introduced = target
        ownDescription = target.Accessible.description
        target.Accessible.description = ownDescription.length > 0 ? words + " " + ownDescription : words
    }
    function leave() {
        if (introduced) introduced.Accessible.description = ownDescription
        introduced = null
    }

    property string lastName
    // The step the keys were last settled on; the one the window opened on first.
    property string shownStep
    Component.onCompleted: shownStep = step
    onStepChanged: Qt.callLater(keeper.settle)

    function tabStop(item) {
        return item.activeFocusOnTab && item.visible && item.enabled
    }
    // The first tab stop under `item`, in the order Tab meets them, that `fits`.
    function first(item, fits) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (tabStop(child) && fits(child)) return child
            const inside = first(child, fits)
            if (inside) return inside
        }
        return null
    }
    function firstControl() {
        return first(screen, () => true)
               || first(footer, (item) => item.defaultAction === true)
               || first(footer, () => true)
    }
    function settle() {
        const window = view.Window.window
        if (!window) return
        let target = null
        if (step !== shownStep) {
            shownStep = step
            target = firstControl()
            if (target) introduce(target)
        } else {
            const focused = window.activeFocusItem
            if (focused && tabStop(focused)) return
            // Only once the keys have been here: the window's opening is not this one's to settle.
            if (lastName) target = first(view, (item) => item.objectName === lastName) || firstControl()
        }
        if (target) target.forceActiveFocus(Qt.TabFocusReason)
    }

    property Connections watch: Connections {
        target: keeper.view.Window.window
        function onActiveFocusItemChanged() {
            const focused = target.activeFocusItem
            if (keeper.introduced && focused !== keeper.introduced) keeper.leave()
            if (focused && keeper.tabStop(focused) && focused.objectName) keeper.lastName = focused.objectName
            else Qt.callLater(keeper.settle)
        }
    }
}
