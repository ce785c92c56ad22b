// The controls Tab (or Shift+Tab) lands on in a window, by the names a screen
// reader gives them, once round the window from where the focus is. A stop
// without a name is listed as such, so that a walk with one fails: a screen
// reader says nothing there.
function walk(test, window, backwards) {
    const names = []
    let first = null
    for (let i = 0; i < 80; ++i) {
        test.keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
        const item = window.activeFocusItem
        if (item === null || item === first) break
        // Not a stop but where the focus rested, when Tab found none to go to.
        if (!item.activeFocusOnTab) continue
        if (first === null) first = item
        names.push(item.Accessible.name || "(no name: " + (item.objectName || item) + ")")
    }
    return names
}
