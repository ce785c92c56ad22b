import QtQuick
import QtTest
import "qrc:/kit"
import "qrc:/panel"
import "../Fixtures"
import "../Fixtures/FocusWalk.js" as FocusWalk

// Showing the panel re-reads and joins the live watchers; hiding leaves.
TestCase {
    id: test
    name: "MenuContent"
    when: windowShown
    visible: true

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }
    FixtureSettings { id: fixSettings }
    FixtureCheckup {
        id: fixtureCheckup
        level: "broken"
        summary: "Something’s wrong"
        fixTitle: "See what to do"
        showsMac: true
    }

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
                checkup: ({ level: "todo", summary: "<b>One</b> thing to do", fixTitle: "", runFix: function() {} })
            }
        }
    }

    function test_showingAndHidingTwiceLeavesTheWatchersAsTheyWere() {
        const window = createTemporaryObject(windowComponent, test)
        compare(fixtureSettings.liveWatchers, 0)
        for (let round = 1; round <= 2; ++round) {
            window.show()
            tryCompare(fixtureSettings, "liveWatchers", 1)
            compare(fixtureSettings.loads, round)
            compare(fixtureSettings.refreshes, round)
            window.hide()
            tryCompare(fixtureSettings, "liveWatchers", 0)
        }
    }

    function test_outsideTextsShowAsPlainText() {
        const window = createTemporaryObject(windowComponent, test)
        window.show()
        const word = findChild(window.content, "footerWord")
        const dot = findChild(window.content, "attentionDot")
        verify(dot.visible)
        let text = null
        for (let i = 0; i < word.children.length; ++i)
            if (word.children[i].text !== undefined) text = word.children[i]
        compare(text.text, "<b>One</b> thing to do")
        compare(text.textFormat, Text.PlainText)
        window.hide()
    }

    Component {
        id: fixComponent
        Window {
            property alias content: content
            width: 340
            height: 480
            MenuContent {
                id: content
                battery: fixtureBattery
                settings: fixSettings
                lock: fixtureLock
                checkup: fixtureCheckup
            }
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function test_theFixButtonRunsTheFixAndShowsThisMacWhenThatIsTheFix() {
        const window = createTemporaryObject(fixComponent, test)
        window.show()
        const opened = createTemporaryObject(spyComponent, test, { target: window.content, signalName: "openSection" })
        const button = findChild(window.content, "fixButton")
        verify(button.visible)
        mouseClick(button)
        compare(fixtureCheckup.fixes, 1)
        compare(opened.count, 1)
        compare(opened.signalArguments[0][0], "mac")
        fixtureCheckup.showsMac = false
        mouseClick(button)
        compare(fixtureCheckup.fixes, 2)
        compare(opened.count, 1)
        window.hide()
    }

    // The fix, the gauge, top-up and the footer's four, in reading order.
    function test_tabWalksThePanelInReadingOrder() {
        const window = createTemporaryObject(fixComponent, test)
        window.show()
        tryVerify(() => window.active || window.visible)
        compare(FocusWalk.walk(test, window, false),
                ["See what to do", "Charge limit", "Top-up", "Today", "Settings", "This Mac", "Quit Tovrin"])
    }
}
