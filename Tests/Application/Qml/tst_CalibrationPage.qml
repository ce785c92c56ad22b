import QtQuick
import QtTest
import Tovrin.Test
import "qrc:/journal"
import "../Fixtures"
import "../Fixtures/FocusWalk.js" as FocusWalk

// The calibration page asks for a run only after its confirmation, stops one
// at once, and keeps its start row disabled while nothing can run.
TestCase {
    id: test
    name: "CalibrationPage"
    when: windowShown
    width: 844
    height: 1400
    visible: true

    Component { id: settingsComponent; FixtureSettings {} }
    FixtureBattery { id: fixtureBattery }
    Component { id: lockComponent; FixtureLock {} }
    Component {
        id: pageComponent
        CalibrationPage { width: 844; battery: fixtureBattery }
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

    function make(cal, settings, lock) {
        const s = createTemporaryObject(settingsComponent, test, settings || {})
        s.cal = cal
        const l = createTemporaryObject(lockComponent, test, lock || {})
        const page = createTemporaryObject(pageComponent, test, { settings: s, lock: l })
        waitForRendering(page) // the columns are laid out
        return { settings: s, page: page }
    }

    function test_startingTakesAConfirmation() {
        const made = make({ phase: "idle", runs: [] })
        const page = made.page
        compare(find(page, "calibrate").title, "Calibrate")
        verify(!find(page, "confirmation").visible)
        mouseClick(find(page, "calibrate"))
        verify(find(page, "confirmation").visible)
        compare(made.settings.calibrations, [])

        mouseClick(find(page, "notNow"))
        verify(!find(page, "confirmation").visible)
        compare(made.settings.calibrations, [])

        mouseClick(find(page, "calibrate"))
        mouseClick(find(page, "startRun"))
        compare(made.settings.calibrations, [true])
        verify(!page.confirming)
        // The idle card stays until the service reports a step.
        verify(find(page, "idleCard").visible)
        made.settings.cal = { phase: "fill", runs: [] }
        verify(find(page, "runningCard").visible)
        verify(!find(page, "idleCard").visible)
    }

    function test_stopAsksAtOnce() {
        const made = make({ phase: "drain", drainTarget: 10, runs: [] }, { statusPct: 57 })
        compare(find(made.page, "stepCounter").text, "Step 2 of 5")
        compare(find(made.page, "stepTitle").text, "Run down to 10%")
        compare(find(made.page, "progressLine").text, "57% \u2192 10%")
        mouseClick(find(made.page, "stop"))
        compare(made.settings.calibrations, [false])
    }

    function test_aBlockedStartRow() {
        const cases = [
            { reach: false, locked: false, note: "The background service isn't running." },
            { reach: false, locked: true, note: "Not on macOS 26 yet" },
            { reach: true, locked: false, note: "" },
        ]
        for (const c of cases) {
            const made = make({ phase: "idle", runs: [] }, { canReachService: c.reach },
                              { active: c.locked, macOSMajor: 26 })
            const row = find(made.page, "startRow")
            compare(row.enabled, c.note.length === 0, c.note)
            compare(row.opacity, c.note.length === 0 ? 1 : 0.5)
            compare(find(made.page, "startNote").text, c.note)
            mouseClick(find(made.page, "calibrate"))
            compare(find(made.page, "confirmation").visible, c.note.length === 0, c.note)
        }
    }

    // The card's last row: its padding above the button, the card's 18 below it,
    // and the note beside it centred on the button.
    function test_theButtonRowSitsOnItsPadding() {
        const cases = [
            { name: "idle", card: "idleCard", button: "calibrate", above: "detail", gap: 14,
              note: "startNote", cal: { phase: "idle", runs: [] }, settings: { canReachService: false } },
            { name: "running", card: "runningCard", button: "stop", above: "progressLine", gap: 16,
              note: "started", cal: { phase: "drain", drainTarget: 10, startedAt: 1773475200, runs: [] },
              settings: { statusPct: 57 } },
        ]
        for (const c of cases) {
            const page = make(c.cal, c.settings).page
            const surface = find(find(page, c.card), "surface")
            const button = find(page, c.button)
            const top = button.mapToItem(surface, 0, 0).y
            const above = find(page, c.above)
            compare(top - above.mapToItem(surface, 0, above.height).y, c.gap, c.name + ": padding above")
            compare(surface.height - (top + button.height), 18, c.name + ": to the card's edge")
            const note = find(page, c.note)
            verify(note.visible && note.text.length > 0, c.name + ": a note")
            compare(note.mapToItem(surface, 0, note.height / 2).y, top + button.height / 2,
                    c.name + ": the note centred on the button")
        }
    }

    function test_theSoakBarNeverVanishes() {
        const made = make({ phase: "soak", soakBanked: 0, soakSeconds: 3600, runs: [] })
        compare(find(made.page, "soakFill").width, 6)
        made.settings.cal = { phase: "soak", soakBanked: 900, soakSeconds: 3600, runs: [] }
        const bar = find(made.page, "soakBar")
        compare(find(made.page, "soakFill").width, bar.width / 4)
        verify(find(made.page, "soakText").text.startsWith("15 of 60 minutes"))
        verify(!find(made.page, "progressLine").visible)
    }

    function test_runsFillTheMeasurementAndHistory() {
        const one = make({ phase: "idle", runs: [{ at: 1773475200, afterRaw: 4800, design: 5000 }] })
        verify(find(one.page, "calibrationHeadline").text.startsWith("96% health, measured on "))
        compare(find(one.page, "stateWord").text, "Last measured")
        compare(find(one.page, "calibrate").title, "Calibrate again")
        verify(find(one.page, "measurement").visible)
        verify(!find(one.page, "historyCard").visible)

        const two = make({ phase: "idle", runs: [{ at: 1765000000, afterRaw: 4900, design: 5000 },
                                                  { at: 1773475200, afterRaw: 4800, design: 5000 }] },
                         { dischargeSupported: false })
        verify(find(two.page, "historyCard").visible)
        verify(find(two.page, "unsupportedNote").visible)
    }

    // By keys alone: Calibrate, the confirmation's two buttons in its place
    // (the focus goes along each way, and Escape answers "Not now"), Stop
    // while a run goes and Calibrate again once it ended or stopped; a blocked
    // start row is passed over. Return and Enter press the focused button, as
    // Space does.
    function test_theKeysStartAndStopARun() {
        const made = make({ phase: "idle", runs: [] })
        const window = made.page.Window.window
        compare(FocusWalk.walk(test, window, false), ["Calibrate"])
        keyClick(Qt.Key_Return)
        verify(made.page.confirming, "Return presses the focused Calibrate")
        compare(window.activeFocusItem.Accessible.name, "Start the run")
        keyClick(Qt.Key_Escape)
        verify(!made.page.confirming, "Escape answers Not now")
        compare(window.activeFocusItem.Accessible.name, "Calibrate")
        keyClick(Qt.Key_Space)
        compare(FocusWalk.walk(test, window, false), ["Not now", "Start the run"]) // and back on Not now
        keyClick(Qt.Key_Enter)
        verify(!made.page.confirming, "Enter presses the focused Not now")
        compare(window.activeFocusItem.Accessible.name, "Calibrate")
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Space)
        compare(made.settings.calibrations, [true])
        compare(window.activeFocusItem.Accessible.name, "Calibrate")

        made.settings.cal = { phase: "fill", runs: [] }
        tryVerify(() => window.activeFocusItem === find(made.page, "stop"), 1000, "started: on Stop")
        compare(FocusWalk.walk(test, window, false), ["Stop"])
        keyClick(Qt.Key_Space)
        compare(made.settings.calibrations, [true, false])
        made.settings.cal = { phase: "idle", runs: [] }
        tryVerify(() => window.activeFocusItem === find(made.page, "calibrate"), 1000, "stopped: back on Calibrate")

        // A run that ends by itself hands the focus on as well.
        made.settings.cal = { phase: "restore", runs: [] }
        tryVerify(() => window.activeFocusItem === find(made.page, "stop"), 1000, "on Stop")
        made.settings.cal = { phase: "idle", runs: [{ at: 1773475200, afterRaw: 4800, design: 5000 }] }
        tryVerify(() => window.activeFocusItem === find(made.page, "calibrate"), 1000, "ended: on Calibrate again")
        compare(window.activeFocusItem.Accessible.name, "Calibrate again")

        made.settings.canReachService = false
        made.settings.cal = { phase: "idle", runs: [] }
        compare(FocusWalk.walk(test, window, false), [])
    }

    // A key held on Calibrate opens the confirmation once, and its repeats
    // press nothing there: no run starts, nothing closes.
    function test_aHeldKeyOnCalibrateStartsNoRun_data() {
        const rows = []
        for (const key of [{ name: "Return", code: Qt.Key_Return }, { name: "Space", code: Qt.Key_Space }])
            for (const form of ["toolkit", "busy", "detectable"])
                rows.push({ tag: `${key.name}, ${form}`, key: key.code, form: form })
        return rows
    }
    function test_aHeldKeyOnCalibrateStartsNoRun(data) {
        const made = make({ phase: "idle", runs: [] })
        const window = made.page.Window.window
        find(made.page, "calibrate").forceActiveFocus(Qt.TabFocusReason)
        KeyHold.hold(window, data.key, 10, data.form)
        compare(made.settings.calibrations, [])
        verify(made.page.confirming, "the confirmation is open")
        compare(window.activeFocusItem.Accessible.name, "Start the run")
    }

    // A screen reader hears each step once as the run enters it, not each
    // reading; the charge's way is a progress bar with the charge as its value;
    // each figure of the last run reads with its caption.
    function test_whatAScreenReaderHearsOfARun() {
        const made = make({ phase: "idle", runs: [] }, { statusPct: 72 })
        const said = find(made.page, "stepAnnouncement")
        const heard = []
        const listen = () => { if (said.visible) heard.push(said.Accessible.name) }
        said.visibleChanged.connect(listen)
        made.settings.cal = { phase: "fill", runs: [] }
        made.settings.statusPct = 73
        made.settings.statusPct = 99
        made.settings.cal = { phase: "drain", drainTarget: 15, runs: [] }
        made.settings.statusPct = 98
        compare(heard, ["Step 1 of 5: Charge to 100%", "Step 2 of 5: Run down to 15%"])
        compare(said.Accessible.role, Accessible.Notification)
        const bar = find(made.page, "progressLine")
        compare(bar.Accessible.role, Accessible.ProgressBar)
        compare(bar.Accessible.name, "98% \u2192 15%")
        compare([bar.value, bar.from, bar.to], [98, 0, 100])
        said.visibleChanged.disconnect(listen)

        made.settings.cal = { phase: "idle", runs: [{ at: 1773475200, beforeRaw: 5832, afterRaw: 4800, design: 5000 }] }
        const rows = find(made.page, "measurement")
        const names = []
        const stack = [rows]
        while (stack.length > 0) {
            const next = stack.shift()
            if (next.Accessible && next.Accessible.role === Accessible.StaticText && next.visible
                    && next.Accessible.name.indexOf(", ") > 0)
                names.push(next.Accessible.name)
            for (let i = 0; i < next.children.length; ++i) stack.push(next.children[i])
        }
        verify(names.indexOf("Capacity the gauge claimed, 5832 mAh") >= 0, names.join(" | "))
        verify(names.indexOf("Measured health, 96%") >= 0, names.join(" | "))
    }
}
