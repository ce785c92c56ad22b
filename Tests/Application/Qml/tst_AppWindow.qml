import QtQuick
import QtTest
import Tovrin.Bridge
import "qrc:/kit"
import "qrc:/shell"
import "../Fixtures"

// The main window's navigation: which tab is raised, the way back from the
// pages under Today (and only there), the checkup's dot on This Mac, and
// every section opening at the top.
TestCase {
    id: test
    name: "AppWindow"
    when: windowShown
    visible: true

    FixtureCheckup { id: fixtureCheckup }
    Route { id: shownRoute }

    Component {
        id: windowComponent
        Window {
            property alias view: view
            width: 900
            height: 640
            AppWindowView {
                id: view
                anchors.fill: parent
                checkup: fixtureCheckup
                route: shownRoute
            }
        }
    }

    function find(item, name) {
        const stack = [item]
        while (stack.length > 0) {
            const next = stack.pop()
            if (next.objectName === name) return next
            for (let i = 0; i < next.children.length; ++i) stack.push(next.children[i])
        }
        return null
    }

    function open() {
        shownRoute.section = "today"
        fixtureCheckup.level = "ok"
        const window = createTemporaryObject(windowComponent, test)
        window.show()
        window.requestActivate()
        tryVerify(() => window.visible && window.active)
        return window
    }

    function test_theTabFollowsTheSection_data() {
        return [
            { tag: "today", section: "today", tab: "today", back: false },
            { tag: "settings", section: "settings", tab: "settings", back: false },
            { tag: "mac", section: "mac", tab: "mac", back: false },
            { tag: "memory", section: "memory", tab: "today", back: true },
            { tag: "calibration", section: "calibration", tab: "today", back: true },
        ]
    }
    function test_theTabFollowsTheSection(data) {
        const window = open()
        shownRoute.section = data.section
        for (const tab of ["today", "settings", "mac"]) {
            const item = find(window.view, "tab-" + tab)
            compare(item.selected, tab === data.tab, tab)
            compare(item.Accessible.selected, tab === data.tab, tab)
        }
        compare(find(window.view, "backButton").visible, data.back)
        const page = find(window.view, "page")
        verify(page.item !== null)
    }

    function test_tabsAndTheWayBackNavigate() {
        const window = open()
        mouseClick(find(window.view, "tab-mac"))
        compare(shownRoute.section, "mac")

        keyClick(Qt.Key_BracketLeft, Qt.ControlModifier)
        compare(shownRoute.section, "mac", "no way back from a tab's own page")

        shownRoute.section = "memory"
        keyClick(Qt.Key_BracketLeft, Qt.ControlModifier)
        compare(shownRoute.section, "today")

        shownRoute.section = "calibration"
        mouseClick(find(window.view, "backButton"))
        compare(shownRoute.section, "today")

        shownRoute.section = "calibration"
        mouseClick(find(window.view, "tab-today"))
        compare(shownRoute.section, "today")
    }

    function test_theCheckupDotOnThisMac_data() {
        return [
            { tag: "ok", level: "ok", summary: "All set", shown: false },
            { tag: "off", level: "off", summary: "Service off", shown: false },
            { tag: "todo", level: "todo", summary: "One thing to do", shown: true, colour: Ember.pro },
            { tag: "broken", level: "broken", summary: "Something’s wrong", shown: true, colour: Ember.stop },
        ]
    }
    function test_theCheckupDotOnThisMac(data) {
        const window = open()
        fixtureCheckup.level = data.level
        fixtureCheckup.summary = data.summary
        const dot = find(find(window.view, "tab-mac"), "checkupDot")
        compare(dot.visible, data.shown)
        if (!data.shown) return
        compare(dot.color, data.colour)
        compare(dot.Accessible.name, data.summary)
    }

    function test_everySectionOpensAtTheTop() {
        const window = open()
        const scroller = find(window.view, "pageScroller")
        scroller.contentY = 120
        shownRoute.section = "settings"
        compare(scroller.contentY, 0)
    }

    // A page longer than the window: every control Tab reaches is scrolled into view.
    function test_theKeysScrollThePageToTheFocusedControl() {
        const window = open()
        window.height = 300
        shownRoute.section = "settings"
        const scroller = find(window.view, "pageScroller")
        tryVerify(() => scroller.contentHeight > scroller.height)
        let below = false
        for (let i = 0; i < 30; ++i) {
            keyClick(Qt.Key_Tab)
            const item = window.activeFocusItem
            verify(item !== null, "Tab " + i + " leaves the focus somewhere")
            let inside = item
            while (inside && inside !== scroller.contentItem) inside = inside.parent
            if (!inside) continue // the tabs above the page
            const top = item.mapToItem(scroller.contentItem, 0, 0).y
            below = below || top > scroller.height
            verify(top >= scroller.contentY && top + item.height <= scroller.contentY + scroller.height,
                   "Tab " + i + ": " + item + " at " + top + " shows in " + scroller.contentY + "+" + scroller.height)
        }
        verify(below, "the walk reached a control below the first screen")
    }

    // Below the fold by the keys the focused control leaves: on Calibration,
    // with the keys on the way back, which uses none of them; the scroll bar
    // tells where the page is.
    function test_theKeysAControlLeavesScrollThePage_data() {
        return [
            { tag: "PageDown", key: Qt.Key_PageDown, modifiers: Qt.NoModifier },
            { tag: "Down", key: Qt.Key_Down, modifiers: Qt.NoModifier },
            { tag: "End", key: Qt.Key_End, modifiers: Qt.NoModifier, end: true },
            { tag: "Ctrl+End", key: Qt.Key_End, modifiers: Qt.ControlModifier, end: true },
        ]
    }
    function test_theKeysAControlLeavesScrollThePage(data) {
        const window = open()
        shownRoute.section = "calibration"
        const scroller = find(window.view, "pageScroller")
        tryVerify(() => scroller.contentHeight > scroller.height + 100, 1000, "Calibration runs below the fold")
        find(window.view, "backButton").forceActiveFocus(Qt.TabFocusReason)
        const bar = find(window.view, "pageScrollBar")
        compare(bar.value, 0)
        compare(bar.to, scroller.contentHeight - scroller.height)
        keyClick(data.key, data.modifiers)
        verify(scroller.contentY > 0, data.tag + " scrolled nothing")
        if (data.end) compare(scroller.contentY, scroller.contentHeight - scroller.height)
        compare(bar.value, scroller.contentY)
        keyClick(Qt.Key_Home)
        compare(scroller.contentY, 0)
        compare(window.activeFocusItem, find(window.view, "backButton"), "the keys stay where they were")
    }

    // The row is one Tab stop, the raised tab; the arrows move along it.
    function test_theTabsMoveWithTheArrows() {
        const window = open()
        const tab = (section) => find(window.view, "tab-" + section)
        tab("today").forceActiveFocus(Qt.TabFocusReason)
        verify(!tab("settings").activeFocusOnTab)
        compare(window.activeFocusItem, tab("today"))
        keyClick(Qt.Key_Right)
        compare(shownRoute.section, "settings")
        compare(window.activeFocusItem, tab("settings"))
        verify(!tab("today").activeFocusOnTab, "the tab left is no Tab stop")
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        compare(shownRoute.section, "mac", "held at the end")
        keyClick(Qt.Key_Left)
        compare(shownRoute.section, "settings")
        compare(window.activeFocusItem, tab("settings"))
    }

    // Back from a page opened from one of Today's rows, by its way back, Escape,
    // the desktop's Back or Ctrl+[, the keys go to that row; the way back says
    // where it leads, the page is named by its title.
    function test_backFromAPageTheKeysGoToTheRowThatLedThere_data() {
        const pages = [
            { tag: "memory", section: "memory", row: "memoryRow", title: "Long memory" },
            { tag: "calibration", section: "calibration", row: "calibrationRow", title: "Calibration" },
        ]
        const ways = [
            { tag: "the way back", key: Qt.Key_Space, modifiers: Qt.NoModifier },
            { tag: "Escape", key: Qt.Key_Escape, modifiers: Qt.NoModifier },
            { tag: "Alt+Left", key: Qt.Key_Left, modifiers: Qt.AltModifier },
            { tag: "Ctrl+[", key: Qt.Key_BracketLeft, modifiers: Qt.ControlModifier },
        ]
        const rows = []
        for (const page of pages)
            for (const way of ways)
                rows.push(Object.assign({}, page, { tag: page.tag + ", " + way.tag, key: way.key,
                                                    modifiers: way.modifiers }))
        return rows
    }
    function test_backFromAPageTheKeysGoToTheRowThatLedThere(data) {
        const window = open()
        keyClick(Qt.Key_Tab) // the keys lead
        find(window.view, data.row).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(shownRoute.section, data.section)
        const back = find(window.view, "backButton")
        tryCompare(window, "activeFocusItem", back)
        compare(back.Accessible.name, "Back to Today")
        compare(back.parent.Accessible.name, data.title)
        keyClick(data.key, data.modifiers)
        compare(shownRoute.section, "today")
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === data.row, 1000,
                  "the row that led there has the focus")
    }

    // A section shown from elsewhere (Ctrl+, or the panel) while the keys were
    // on a control of the page left, or on the tab left, gives them to its own
    // tab, as a window opening gives them to its first control.
    function test_aSectionShownFromElsewhereGivesTheKeysToItsTab_data() {
        return [
            { tag: "from a row of the page", from: "memoryRow", to: "settings" },
            { tag: "from the tab", from: "tab-today", to: "settings" },
            { tag: "from a sub page's way back", from: "backButton", section: "calibration", to: "mac" },
        ]
    }
    function test_aSectionShownFromElsewhereGivesTheKeysToItsTab(data) {
        const window = open()
        keyClick(Qt.Key_Tab) // the keys lead
        if (data.section) shownRoute.section = data.section
        find(window.view, data.from).forceActiveFocus(Qt.TabFocusReason)
        shownRoute.section = data.to
        const tab = find(window.view, "tab-" + data.to)
        tryCompare(window, "activeFocusItem", tab)
        verify(tab.selected)
    }

    // A page opened from the keyboard keeps the keys: they go on from its way back.
    function test_aPageOpenedByKeysGivesTheFocusToTheWayBack() {
        const window = open()
        const scroller = find(window.view, "pageScroller")
        const row = find(window.view, "memoryRow")
        verify(row !== null)
        keyClick(Qt.Key_Tab) // the keys lead
        row.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(shownRoute.section, "memory")
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "backButton",
                  1000, "the way back has the focus")
    }
}
