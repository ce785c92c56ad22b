// The controls Tab (or Shift+Tab) lands on in a window, by the names a screen
// reader gives them, once round the window from where the focus is.
function walk(test, window, backwards) {
    const names = []
    let first = null
    for (let i = 0; i < 80; ++i) {
        test.keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
        const item = window.activeFocusItem
        if (item === null || item === first) break
        const name = item.Accessible.name || item.objectName
        if (!name) continue // the window's own content, where a walk may begin
        if (first === null) first = item
        names.push(name)
    }
    return names
}
