import QtQuick
import QtTest
import "qrc:/panel"
import "../Fixtures"

// Opening the panel asks for an update check only while automatic checks are
// on, refreshes the history with the heat threshold, says the charge and its
// state once as it takes the keys, and the "At 100% today" tile follows the
// history model; each tile reads as its title and its value.
TestCase {
    id: test
    name: "PanelOpening"
    when: windowShown
    visible: true

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }
    FixtureHistory { id: fixtureHistory }
    FixtureUpdates { id: fixtureUpdates }

    Component {
        id: windowComponent
        Window {
            property alias content: content
            width: 340
            height: 420
            MenuContent {
                id: content
                battery: fixtureBattery
                settings: fixtureSettings
                lock: fixtureLock
                history: fixtureHistory
                updates: fixtureUpdates
            }
        }
    }

    // The value under the title "At 100% today".
    function atFullValue(window) {
        const stack = [window.content]
        while (stack.length > 0) {
            const item = stack.pop()
            if (item.objectName === "tileValue" && item.parent.children[0].text === "At 100% today") return item
            for (let i = 0; i < item.children.length; ++i) stack.push(item.children[i])
        }
        return null
    }

    function test_opensWithAnUpdateCheckOnlyWhenAutomatic() {
        const window = createTemporaryObject(windowComponent, test)
        fixtureSettings.thermalLimit = 38
        fixtureUpdates.automatic = true
        window.show()
        tryCompare(fixtureSettings, "liveWatchers", 1)
        compare(fixtureUpdates.backgroundChecks, 1)
        compare(fixtureHistory.refreshes, [38])
        window.hide()
        tryCompare(fixtureSettings, "liveWatchers", 0)

        fixtureUpdates.automatic = false
        window.show()
        tryCompare(fixtureSettings, "liveWatchers", 1)
        compare(fixtureUpdates.backgroundChecks, 1)
        compare(fixtureHistory.refreshes.length, 2)
        window.hide()
    }

    function test_theAtFullTileFollowsTheHistory() {
        const window = createTemporaryObject(windowComponent, test)
        window.show()
        fixtureHistory.todaySamples = 1
        fixtureHistory.todayAtFull = "0 min"
        // The tiles are made again at each change: look the value up each time.
        compare(atFullValue(window).text, "—")
        fixtureHistory.todaySamples = 40
        compare(atFullValue(window).text, "0 min")
        fixtureHistory.todayAtFull = "1h 35"
        compare(atFullValue(window).text, "1h 35")
        window.hide()
    }

    function test_theOpeningIsSaidOnceAsTheWindowTakesTheKeys() {
        const window = createTemporaryObject(windowComponent, test)
        const words = findChild(window.content, "openingWords")
        const heard = []
        const listen = () => { if (words.visible) heard.push(words.Accessible.name) }
        words.visibleChanged.connect(listen)
        window.show()
        window.requestActivate()
        tryVerify(() => heard.length === 1, 1000, "said as the window takes the keys")
        compare(words.Accessible.role, Accessible.Notification)
        verify(/^\d+%, .+/.test(heard[0]), heard[0])
        fixtureSettings.statusPct = fixtureSettings.statusPct === 50 ? 51 : 50
        compare(heard.length, 1, "a new reading is not said")
        window.hide()
        tryCompare(fixtureSettings, "liveWatchers", 0)
        window.show()
        window.requestActivate()
        tryVerify(() => heard.length === 2, 1000, "said again at the next showing")
        words.visibleChanged.disconnect(listen)
        window.hide()
    }

    function test_eachTileReadsAsItsTitleAndValue() {
        const window = createTemporaryObject(windowComponent, test)
        window.show()
        fixtureHistory.todaySamples = 40
        fixtureHistory.todayAtFull = "1h 1 min"
        const names = []
        const stack = [window.content]
        while (stack.length > 0) {
            const item = stack.pop()
            if (item.objectName === "tile") names.push(item.Accessible.name)
            for (let i = 0; i < item.children.length; ++i) stack.push(item.children[i])
        }
        compare(names.length, 4)
        verify(names.indexOf("At 100% today, 1h 1 min") >= 0, names.join(" | "))
        verify(names.every(name => /^(Health|Temperature|Cycles|At 100% today), .+/.test(name)), names.join(" | "))
        window.hide()
    }
}
