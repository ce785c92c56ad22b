import QtQuick
import QtQuick.Controls
import Tovrin.Bridge
import "../kit"

// The main window's content: the tab strip centred in a header row (the
// window manager owns the title bar), then the section's page in a scroll
// view that opens at the top for every section.
Rectangle {
    id: root
    property var battery: null
    property var settings: null
    property var history: null
    property var updates: null
    property var loginItem: null
    property var checkup: null
    property var lock: null
    property string appVersion
    property var route: null
    signal runSetupAgain()

    // The window's owner shows the page once it has chosen the section.
    property bool pageShown: true

    color: Ember.bg
    // The keys reach the page with nothing focused, and from wherever they go
    // unused: they scroll it, and Escape leaves a page under Today.
    focus: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier && root.route && root.route.subPage) {
            event.accepted = true
            root.route.back()
            return
        }
        event.accepted = Keyboard.scrollPage(scroller, event.key, event.modifiers)
    }

    Item {
        id: header
        width: parent.width
        height: 52
        WindowTabs {
            id: tabs
            anchors.centerIn: parent
            route: root.route
            checkup: root.checkup
        }
    }

    Flickable {
        id: scroller
        objectName: "pageScroller"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: (root.body ? root.body.implicitHeight : 0) + 10 + 28
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: PageScrollBar {
            objectName: "pageScrollBar"
            page: scroller
            Accessible.name: root.route ? root.route.title : ""
        }
        FocusFollower { page: scroller }

        // Built anew for each section: a screen reader meets a new page, named
        // by its title, which it speaks as the keys come into it.
        Repeater {
            model: root.route ? [root.route.section] : []
            onItemAdded: (index, item) => root.body = item
            SubPage {
                readonly property Loader loaded: page
                x: 28
                y: 10
                width: scroller.width - 56
                route: root.route

                Loader {
                    id: page
                    objectName: "page"
                    width: parent.width
                    source: root.pageShown && root.route ? root.route.page : ""
                    onLoaded: {
                        const given = {
                            battery: root.battery, settings: root.settings, history: root.history,
                            updates: root.updates, loginItem: root.loginItem, checkup: root.checkup,
                            lock: root.lock, appVersion: root.appVersion, route: root.route
                        }
                        for (const name in given)
                            if (name in item) item[name] = given[name]
                        if (item.runSetupAgain) item.runSetupAgain.connect(root.runSetupAgain)
                    }
                }
            }
        }
    }

    // The section's page, and the one shown before it.
    property Item body: null
    property string shownSection
    Component.onCompleted: shownSection = route ? route.section : ""
    Connections {
        target: root.route
        function onSectionChanged() {
            scroller.contentY = 0
            const left = root.shownSection
            root.shownSection = root.route.section
            Qt.callLater(root.keepTheKeys, left)
        }
    }
    // The control the keys opened a page with went with the page it was on:
    // they go on from the new page's way back, or, back from a page, from the
    // row that led there; from a tab no longer selected, or a page shown by
    // Ctrl+, or the panel, from the section's own tab, as when the window opens.
    function keepTheKeys(left) {
        const window = root.Window.window
        if (!window) return
        const focused = window.activeFocusItem
        const staleTab = focused && focused.section !== undefined && focused.selected === false
        // Left with the page's loader, the window itself or the hidden way back.
        if (!staleTab && focused && focused.activeFocusOnTab && focused.visible) return
        const page = root.body ? root.body.loaded.item : null
        if (Keyboard.rings && !staleTab && root.route.subPage) root.body.focusBack()
        else if (Keyboard.rings && !staleTab && page && page.focusWayTo && page.focusWayTo(left)) return
        else tabs.focusSelected()
    }
}
