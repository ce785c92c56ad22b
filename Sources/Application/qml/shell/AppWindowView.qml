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
    // The keys reach the page with nothing focused, and from wherever they go unused.
    focus: true
    Keys.onPressed: (event) => { event.accepted = Keyboard.scrollPage(scroller, event.key, event.modifiers) }

    Item {
        id: header
        width: parent.width
        height: 52
        WindowTabs {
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
        contentHeight: body.implicitHeight + 10 + 28
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: PageScrollBar {
            objectName: "pageScrollBar"
            page: scroller
            Accessible.name: root.route ? root.route.title : ""
        }
        FocusFollower { page: scroller }

        SubPage {
            id: body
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

    // The section shown before the one shown now.
    property string shownSection: route ? route.section : ""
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
    // row that led there, rather than from nowhere.
    function keepTheKeys(left) {
        const window = root.Window.window
        if (!window || !Keyboard.rings) return
        const focused = window.activeFocusItem
        // Left with the page's loader, the window itself or the hidden way back.
        if (focused && focused.activeFocusOnTab && focused.visible) return
        if (root.route.subPage) body.focusBack()
        else if (page.item && page.item.focusWayTo) page.item.focusWayTo(left)
    }
}
