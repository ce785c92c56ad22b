import QtQuick
import QtTest
import "qrc:/kit"
import "qrc:/panel"
import "../Fixtures"

// Showing the panel re-reads and joins the live watchers; hiding leaves.
TestCase {
    id: test
    name: "MenuContent"
    when: windowShown
    visible: true

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }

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
}
