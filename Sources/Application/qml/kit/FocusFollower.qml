import QtQuick
import Tovrin.Bridge

// Keeps the control the keys move to in view: a scrolled page scrolls just far
// enough to show the focused control, ring and all. Only while the keys lead:
// a click gives the focus to what is already under the pointer, and the page stays.
QtObject {
    id: follower
    required property Flickable page

    // Held in a property rather than being the root: a Connections at the root
    // runs its handlers in the using file's context, where `page` is another item.
    property Connections watch: Connections {
        target: follower.page.Window.window
        function onActiveFocusItemChanged() {
            if (!Keyboard.rings) return
            const page = follower.page
            const item = target ? target.activeFocusItem : null
            let inside = item
            while (inside && inside !== page.contentItem) inside = inside.parent
            if (!inside) return
            const top = item.mapToItem(page.contentItem, 0, 0).y
            page.contentY = Keyboard.scrolledToShow(page.contentY, page.height, page.contentHeight, top,
                                                    top + item.height)
        }
    }
}
