import QtQuick
import QtTest
import "qrc:/panel"
import "../Fixtures"

// The top-up switch asks once and shows what the service reports.
TestCase {
    id: test
    name: "TopUpRow"
    width: 400
    height: 200
    when: windowShown
    visible: true

    FixtureSettings { id: fixtureSettings }

    Component {
        id: rowComponent
        TopUpRow {
            width: 308
            settings: fixtureSettings
        }
    }

    function init() {
        fixtureSettings.topUp = false
        fixtureSettings.statusTopUp = false
        fixtureSettings.saves = []
    }

    function test_switchWritesTopUpAndSavesButShowsTheReport() {
        const row = createTemporaryObject(rowComponent, test, { canChange: true })
        const toggle = findChild(row, "topUpSwitch")
        mouseClick(toggle)
        compare(fixtureSettings.topUp, true)
        compare(fixtureSettings.saves.length, 1)
        compare(fixtureSettings.saves[0].topUp, true)
        compare(toggle.isOn, false) // until the service reports a top-up
        fixtureSettings.statusTopUp = true
        compare(toggle.isOn, true)
        mouseClick(toggle)
        compare(fixtureSettings.topUp, false)
        compare(fixtureSettings.saves.length, 2)
    }

    function test_switchTakesNoClicksWhenTheServiceCannotBeReached() {
        const row = createTemporaryObject(rowComponent, test, { canChange: false })
        const toggle = findChild(row, "topUpSwitch")
        compare(toggle.opacity, 0.45)
        mouseClick(toggle)
        compare(fixtureSettings.topUp, false)
        compare(fixtureSettings.saves.length, 0)
    }
}
