import QtQuick
import QtTest
import "qrc:/panel"
import "../Fixtures"

// The panel's gauge: the limit follows the pointer, the service hears of it once.
TestCase {
    id: test
    name: "ChargeGauge"
    width: 400
    height: 600
    when: windowShown
    visible: true

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }

    Component {
        id: panelComponent
        MenuContent {
            battery: fixtureBattery
            settings: fixtureSettings
            lock: fixtureLock
            appVersion: "0.9.9"
        }
    }

    function init() {
        fixtureSettings.limit = 80
        fixtureSettings.saves = []
        fixtureSettings.canReachService = true
        fixtureSettings.enabled = true
        fixtureLock.active = false
    }

    function makePanel() {
        const panel = createTemporaryObject(panelComponent, test)
        verify(panel)
        return panel
    }

    function test_dragMovesTheLimitLiveAndSavesOnceAtRelease() {
        const panel = makePanel()
        const area = findChild(panel, "gaugeArea")
        const figure = findChild(panel, "limitFigure")
        const w = area.width
        mousePress(area, w * 0.7, 15)
        compare(fixtureSettings.limit, 70)
        compare(figure.text, "70%")
        compare(findChild(panel, "chargeGauge").dragging, true)
        mouseMove(area, w * 0.755, 15)
        compare(fixtureSettings.limit, 76) // 75.5 rounds away from zero
        mouseMove(area, -30, 15)
        compare(fixtureSettings.limit, 20)
        compare(fixtureSettings.saves.length, 0)
        mouseMove(area, w * 0.7, 15)
        mouseRelease(area, w * 0.7, 15)
        compare(fixtureSettings.saves.length, 1)
        compare(fixtureSettings.saves[0].limit, 70)
        compare(findChild(panel, "chargeGauge").dragging, false)
    }

    function test_aClickAloneMovesTheLimit() {
        const panel = makePanel()
        const area = findChild(panel, "gaugeArea")
        mouseClick(area, area.width - 1, 15)
        compare(fixtureSettings.limit, 100)
        compare(fixtureSettings.saves.length, 1)
    }

    function test_disabledGaugeTakesNothing_data() {
        return [
            { tag: "service unreachable", reach: false, enabled: true, locked: false },
            { tag: "limiter off", reach: true, enabled: false, locked: false },
            { tag: "macOS locked", reach: true, enabled: true, locked: true },
        ]
    }
    function test_disabledGaugeTakesNothing(data) {
        fixtureSettings.canReachService = data.reach
        fixtureSettings.enabled = data.enabled
        fixtureLock.active = data.locked
        const panel = makePanel()
        const area = findChild(panel, "gaugeArea")
        const gauge = findChild(panel, "chargeGauge")
        compare(gauge.opacity, 0.5)
        mouseClick(area, area.width * 0.3, 15)
        area.forceActiveFocus()
        keyClick(Qt.Key_Right)
        area.accessibleSetValue(40)
        compare(fixtureSettings.limit, 80)
        compare(fixtureSettings.saves.length, 0)
    }

    // A screen reader's value: the limit on the 20 … 100 scale; one it sets is
    // taken as a step, rounded to whole percent from 20 to 100, and saved once.
    function test_aValueSetByAScreenReaderIsAStep_data() {
        return [
            { tag: "inside", value: 70, limit: 70 },
            { tag: "a fraction", value: 63.6, limit: 64 },
            { tag: "a fraction under a half", value: 63.4, limit: 63 },
            { tag: "below the range", value: 5, limit: 20 },
            { tag: "above the range", value: 150, limit: 100 },
        ]
    }
    function test_aValueSetByAScreenReaderIsAStep(data) {
        const panel = makePanel()
        const area = findChild(panel, "gaugeArea")
        compare([area.value, area.from, area.to, area.stepSize], [80, 20, 100, 1])
        area.accessibleSetValue(data.value)
        compare(fixtureSettings.limit, data.limit)
        compare(area.value, data.limit)
        compare(fixtureSettings.saves.length, 1)
        compare(fixtureSettings.saves[0].limit, data.limit)
    }

    // The arrows step by one, Home and End go to either end of the range.
    function test_keysStepByOneWithinRangeAndSaveEachStep() {
        fixtureSettings.limit = 99
        const panel = makePanel()
        const area = findChild(panel, "gaugeArea")
        area.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(fixtureSettings.limit, 100)
        keyClick(Qt.Key_Right)
        compare(fixtureSettings.limit, 100) // at the top it stays, and still reports the step
        keyClick(Qt.Key_Left)
        compare(fixtureSettings.limit, 99)
        keyClick(Qt.Key_Home)
        compare(fixtureSettings.limit, 20)
        keyClick(Qt.Key_End)
        compare(fixtureSettings.limit, 100)
        compare(fixtureSettings.saves.length, 5)
    }

    Component {
        id: gaugeComponent
        ChargeGauge { width: 300 }
    }

    function test_limitsFromOutsideDrawAtTheBounds_data() {
        return [
            { tag: "huge", limit: 1e18, knobX: 292 },
            { tag: "not a number", limit: NaN, knobX: 56 },
            { tag: "below the range", limit: 5, knobX: 56 },
            { tag: "at 100", limit: 100, knobX: 292 },
        ]
    }
    function test_limitsFromOutsideDrawAtTheBounds(data) {
        const gauge = createTemporaryObject(gaugeComponent, test, { limit: data.limit, charge: 50 })
        compare(findChild(gauge, "gaugeKnob").x, data.knobX)
    }
}
