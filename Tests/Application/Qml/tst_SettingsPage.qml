import QtQuick
import QtTest
import Tovrin.Test
import "qrc:/settings"
import "../Fixtures"
import "../Fixtures/FocusWalk.js" as FocusWalk

// The Settings page: each control writes its setting and pushes it once.
TestCase {
    id: test
    name: "SettingsPage"
    width: 900
    height: 1000
    when: windowShown
    visible: true

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }
    FixtureUpdates { id: fixtureUpdates }
    FixtureLoginItem { id: fixtureLoginItem }

    Component {
        id: pageComponent
        SettingsPage {
            width: 844
            battery: fixtureBattery
            settings: fixtureSettings
            lock: fixtureLock
            updates: fixtureUpdates
            loginItem: fixtureLoginItem
        }
    }

    function init() {
        fixtureSettings.limit = 80
        fixtureSettings.hysteresis = 5
        fixtureSettings.enabled = true
        fixtureSettings.thermal = false
        fixtureSettings.thermalLimit = 42
        fixtureSettings.discharge = true
        fixtureSettings.dischargeSupported = true
        fixtureSettings.blinkSeconds = 2.0
        fixtureSettings.canReachService = true
        fixtureSettings.saves = []
        fixtureLock.active = false
        fixtureLock.usesNative = false
        fixtureUpdates.checking = false
        fixtureLoginItem.status = "enabled"
        fixtureLoginItem.error = ""
        fixtureLoginItem.refuses = ""
        fixtureLoginItem.requests = []
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, test)
        verify(page)
        waitForRendering(page)
        return page
    }

    function test_dragMovesTheLimitLiveAndPushesOnceAtRelease() {
        const page = makePage()
        const area = findChild(page, "restingBarArea")
        const figure = findChild(page, "limitFigure")
        const inner = area.width - 10
        mousePress(area, 5 + inner * 0.5, 16)
        compare(fixtureSettings.limit, 60)
        compare(figure.text, "60")
        compare(findChild(area, "restingBarSlider").value, 60)
        mouseMove(area, 5 + inner * 0.38125, 16)
        compare(fixtureSettings.limit, 51) // 50.5 rounds away from zero
        mouseMove(area, -40, 16)
        compare(fixtureSettings.limit, 20)
        compare(fixtureSettings.saves.length, 0)
        mouseMove(area, area.width + 40, 16)
        mouseRelease(area, area.width + 40, 16)
        compare(fixtureSettings.limit, 100)
        compare(fixtureSettings.saves.length, 1)
        compare(fixtureSettings.saves[0].limit, 100)
    }

    function test_aStepAtTheEndStillPushes() {
        fixtureSettings.limit = 100
        const page = makePage()
        const bar = findChild(page, "restingBar")
        bar.step(+1)
        compare(fixtureSettings.limit, 100)
        compare(fixtureSettings.saves.length, 1)
    }

    function test_lockedOrUnreachableIgnoresTheBarAndTheChoices_data() {
        return [
            { tag: "unreachable", reach: false, locked: false },
            { tag: "locked", reach: true, locked: true },
        ]
    }
    function test_lockedOrUnreachableIgnoresTheBarAndTheChoices(data) {
        fixtureSettings.canReachService = data.reach
        fixtureLock.active = data.locked
        const page = makePage()
        const area = findChild(page, "restingBarArea")
        mouseMove(area, 60, 16)
        tryCompare(findChild(page, "restingBarKnob"), "scale", 1.04) // it still answers the pointer
        mouseClick(area, 10, 16)
        mouseClick(findChild(page, "segment:60"))
        mouseClick(findChild(page, "thermalSwitch"))
        compare(fixtureSettings.limit, 80)
        compare(fixtureSettings.thermal, false)
        compare(fixtureSettings.saves.length, 0)
        // The application's own switches still work.
        mouseClick(findChild(page, "startupSwitch"))
        compare(fixtureLoginItem.requests, [false])
    }

    function test_aProfileClickPushesTheLimitOnce() {
        const page = makePage()
        compare(findChild(findChild(page, "profileChoice"), "selectionPill").visible, false)
        mouseClick(findChild(page, "segment:75"))
        compare(fixtureSettings.limit, 75)
        compare(fixtureSettings.saves.length, 1)
        compare(fixtureSettings.saves[0].limit, 75)
        compare(findChild(page, "limitDescription").text, "Plugged in most of the time")
        const figure = findChild(page, "limitFigure")
        compare(figure.text, "75")
        verify(figure.y < 0, "a smaller figure rolls down into place")
        tryCompare(figure, "y", 0)
        verify(findChild(findChild(page, "profileChoice"), "selectionPill").visible)
    }

    function test_theHeatPauseAndItsTemperatureArePushed() {
        const page = makePage()
        mouseClick(findChild(page, "thermalSwitch"))
        compare(fixtureSettings.thermal, true)
        compare(fixtureSettings.saves.length, 1)
        const choice = findChild(page, "pauseChoice")
        verify(choice.visible)
        compare(choice.selection, 40) // a stored 42 shows as 40
        mouseClick(findChild(choice, "segment:40"))
        compare(fixtureSettings.thermalLimit, 40)
        compare(fixtureSettings.saves.length, 2)
    }

    function test_unsupportedDischargeShowsOffAndKeepsTheStoredValue() {
        fixtureSettings.dischargeSupported = false
        const page = makePage()
        const card = findChild(page, "dischargeCard")
        const toggle = findChild(page, "dischargeSwitch")
        compare(toggle.isOn, false)
        compare(toggle.enabled, false)
        compare(findChild(card, "detailText").text, "Not on this Mac")
        mouseClick(toggle)
        compare(fixtureSettings.discharge, true)
        compare(fixtureSettings.saves.length, 0)
    }

    function test_theStartupCellShowsTheSystemsError() {
        fixtureLoginItem.status = "notRegistered"
        fixtureLoginItem.refuses = "Operation not permitted"
        const page = makePage()
        mouseClick(findChild(page, "startupSwitch"))
        compare(fixtureLoginItem.requests[fixtureLoginItem.requests.length - 1], true)
        compare(findChild(findChild(page, "startupCell"), "detailText").text, "Operation not permitted")
    }

    function test_checkStartsOneCheckAndWaitsForIt() {
        const page = makePage()
        const link = findChild(page, "checkLink")
        const before = fixtureUpdates.checks
        mouseClick(link)
        compare(fixtureUpdates.checks, before + 1)
        compare(link.title, "Checking…")
        mouseClick(link)
        compare(fixtureUpdates.checks, before + 1)
    }

    function test_theNativeLimitHoldsTheRangeAtFive() {
        fixtureLock.usesNative = true
        fixtureSettings.hysteresis = 10
        const page = makePage()
        const resting = findChild(page, "restingChoice")
        compare(resting.selection, 5)
        compare(resting.enabled, false)
        compare(findChild(page, "restingField").help,
                "On macOS 15, macOS itself tops the battery up, 5 points below the limit.")
    }

    function test_theBlinkMenuChecksTheRoundedValueAndPicksAgain() {
        fixtureSettings.blinkSeconds = 7
        const page = makePage()
        const choice = findChild(page, "blinkChoice")
        compare(choice.currentLabel, "5.0 s")
        mouseClick(choice)
        const menu = findChild(choice, "popChoiceMenu")
        tryVerify(() => menu.opened, 2000)
        const items = []
        for (let i = 0; i < menu.count; ++i) items.push(menu.itemAt(i))
        compare(items.filter(item => item.checked).map(item => item.text), ["5.0 s"])
        items[9].triggered()
        compare(fixtureSettings.blinkSeconds, 5)
        compare(fixtureSettings.saves.length, 1) // a pick of the shown value still pushes
        choice.selection = 9.5 // off the list: nothing shown, nothing checked
        compare(choice.currentLabel, "")
        compare(items.filter(item => item.checked).length, 0)
    }

    // Every control once, the limit card's left column before its right, each
    // choice once at its selected segment; Shift+Tab walks back the same way.
    function test_tabWalksEveryControlInReadingOrder() {
        fixtureSettings.thermal = true
        fixtureSettings.led = true
        fixtureLoginItem.status = "requiresApproval"
        const page = makePage()
        const order = ["Limit charging", "Charge limit", "60%", "below 75%", "Auto discharge", "Overheating",
                       "40 °C", "MagSafe light", "Blink speed", "When you unplug", "History", "Keep for", "Startup", "Open",
                       "Updates", "Check"]
        compare(FocusWalk.walk(test, page.Window.window, false), order)
        compare(FocusWalk.walk(test, page.Window.window, true), order.slice().reverse())
    }

    function test_keysWorkTheSwitchesTheChoicesAndTheBar() {
        const page = makePage()
        findChild(page, "limitSwitch").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(fixtureSettings.enabled, false)
        keyClick(Qt.Key_Space)
        compare(fixtureSettings.enabled, true)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_PageDown)
        compare(fixtureSettings.limit, 70)
        keyClick(Qt.Key_Right)
        compare(fixtureSettings.limit, 71)
        keyClick(Qt.Key_Tab) // the profile: none selected at 71, the first segment holds the focus
        keyClick(Qt.Key_Right)
        compare(fixtureSettings.limit, 75)
        keyClick(Qt.Key_Right)
        compare(fixtureSettings.limit, 85)
        keyClick(Qt.Key_Right) // held at the end: nothing picked, nothing pushed
        compare(fixtureSettings.limit, 85)
        compare(page.Window.window.activeFocusItem.Accessible.name, "85%")
        compare(fixtureSettings.saves.length, 6)
    }

    // Home and End take the bar to either end of its range, each a push.
    function test_homeAndEndTakeTheBarToItsEnds() {
        const page = makePage()
        findChild(page, "restingBarSlider").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Home)
        compare(fixtureSettings.limit, 20)
        keyClick(Qt.Key_End)
        compare(fixtureSettings.limit, 100)
        compare(fixtureSettings.saves.map(s => s.limit), [20, 100])
    }

    // A held key presses once, however the desktop reports its repeats: each
    // press is a save, and each save a push to the service. Return presses no
    // switch or segment (the window's default button takes it); on a list it
    // opens the menu, and neither key's repeats pick in it.
    function test_aHeldKeyPressesOnce_data() {
        const controls = [
            { tag: "switch", control: ["limitSwitch"] },
            { tag: "profile", control: ["profileChoice", "segment:75"] },
            { tag: "resting range", control: ["restingChoice", "segment:5"] },
            { tag: "end of top-up", control: ["topUpChoice", "segment:0"] },
            { tag: "Blink speed", control: ["blinkChoice"], list: true },
            { tag: "Keep for", control: ["retentionChoice"], list: true },
        ]
        const rows = []
        for (const c of controls)
            for (const key of [{ name: "Space", code: Qt.Key_Space }, { name: "Return", code: Qt.Key_Return }])
                for (const form of ["toolkit", "busy", "detectable"])
                    rows.push({ tag: `${c.tag}, ${key.name}, ${form}`, control: c.control, list: !!c.list,
                                key: key.code, form: form,
                                saves: !c.list && key.code === Qt.Key_Space ? 1 : 0 })
        return rows
    }
    function test_aHeldKeyPressesOnce(data) {
        const page = makePage()
        let control = page
        for (const name of data.control) control = findChild(control, name)
        control.forceActiveFocus(Qt.TabFocusReason)
        const menu = data.list ? findChild(control, "popChoiceMenu") : null
        let shown = 0
        if (menu) menu.aboutToShow.connect(() => ++shown)
        KeyHold.hold(page.Window.window, data.key, 10, data.form)
        compare(fixtureSettings.saves.length, data.saves)
        if (!menu) return
        compare(shown, 1, "the menu opened once")
        verify(menu.visible, "the menu stays open for a choice")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !menu.visible, 2000)
    }

    function test_aChoiceMenuOpensPicksAndClosesByKeys() {
        fixtureSettings.historyDays = 365
        const page = makePage()
        const choice = findChild(page, "retentionChoice")
        const menu = findChild(choice, "popChoiceMenu")
        choice.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryVerify(() => menu.opened, 2000)
        compare(menu.itemAt(menu.currentIndex).text, choice.currentLabel)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !menu.visible, 2000)
        compare(fixtureSettings.saves.length, 0)
        verify(choice.activeFocus, "the focus is back on the choice")

        keyClick(Qt.Key_Return)
        tryVerify(() => menu.opened, 2000)
        const from = menu.currentIndex
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Return)
        tryVerify(() => !menu.visible, 2000)
        compare(fixtureSettings.saves.length, 1)
        compare(fixtureSettings.historyDays, choice.options[from - 1].value)
        verify(choice.activeFocus, "the focus is back on the choice")
    }
}
