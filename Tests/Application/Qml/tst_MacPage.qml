import QtQuick
import QtTest
import Tovrin.Bridge
import Tovrin.Test
import "qrc:/mac"
import "../Fixtures"
import "../Fixtures/FocusWalk.js" as FocusWalk

// The This Mac page over fixture models: what its buttons do, the selection,
// and that nothing is erased without the confirmation.
TestCase {
    id: test
    name: "MacPage"
    width: 900
    height: 1400
    when: windowShown
    visible: true

    FixtureMacSettings { id: fixtureSettings }
    FixtureLoginItem { id: fixtureLogin }
    FixtureUpdates { id: fixtureUpdates }
    FixtureLock { id: fixtureLock }
    FixtureMacActions { id: fixtureActions }

    Component {
        id: pageComponent
        MacPage {
            width: 844
            settings: fixtureSettings
            loginItem: fixtureLogin
            updates: fixtureUpdates
            lock: fixtureLock
            actions: fixtureActions
        }
    }
    Component {
        id: realSettings
        ChargeSettings {}
    }
    SignalSpy { id: setupSpy; signalName: "runSetupAgain" }

    function init() {
        fixtureSettings.serviceState = 8
        fixtureSettings.daemonInstalled = true
        fixtureSettings.serviceNeedsApproval = false
        fixtureSettings.saves = []
        fixtureSettings.serviceNeedsMigration = false
        fixtureSettings.migrationFallback = false
        fixtureLogin.status = "enabled"
        fixtureUpdates.automatic = true
        fixtureUpdates.available = null
        fixtureUpdates.checking = false
        fixtureUpdates.checks = 0
        fixtureUpdates.unreachable = false
        fixtureActions.done = []
    }

    function page(properties) {
        const made = createTemporaryObject(pageComponent, test, properties || {})
        verify(made)
        return made
    }

    function openTroubleshooting(made) {
        findChild(made, "troubleshooting").open = true
        waitForRendering(made)
    }

    function clickNamed(made, name) {
        const item = findChild(made, name)
        verify(item, name)
        verify(item.visible, name + " visible")
        mouseClick(item)
    }

    function confirmation(made) {
        return findChild(made, "confirmation")
    }

    function test_copyPutsTheReportOnTheClipboard() {
        const settings = createTemporaryObject(realSettings, test)
        const made = page({ settings: settings, actions: MacActions })
        openTroubleshooting(made)
        const button = findChild(made, "copyReport")
        compare(button.title, "Copy")
        mouseClick(button)
        const report = MacActions.report(settings)
        verify(report.length > 0)
        compare(Clipboard.text(), report)
        compare(made.copied, "report")
        compare(button.title, "Copied")
        compare(made.trouble.reportHelp, "Copied to the clipboard.")
    }

    function test_copyingTheCommandTurnsTheReportBackToCopy() {
        fixtureSettings.serviceState = 2 // a hand-installed service
        fixtureSettings.serviceNeedsMigration = true
        fixtureSettings.migrationFallback = true
        const made = page()
        openTroubleshooting(made)
        clickNamed(made, "copyReport")
        compare(findChild(made, "copyReport").title, "Copied")
        const box = findChild(made, "migrationCommand")
        verify(box.visible)
        compare(box.copied, false)
        mouseClick(findChild(box, "copyButton"))
        compare(made.copied, "migration")
        compare(box.copied, true)
        compare(Clipboard.text(), fixtureActions.migrationCommand)
        compare(findChild(made, "copyReport").title, "Copy")
        compare(fixtureActions.done, ["copyReport"])
    }

    function test_resetPushesTheSettingsWithTheCounterReset() {
        const made = page()
        openTroubleshooting(made)
        clickNamed(made, "resetCounter")
        compare(fixtureSettings.saves.length, 1)
        compare(fixtureSettings.saves[0].extra, { resetStats: true })
        compare(fixtureActions.done, [])
    }

    function test_removeRemovesAtOnceAndTheRowGoesWithTheService() {
        const made = page()
        openTroubleshooting(made)
        clickNamed(made, "remove")
        compare(fixtureActions.done, ["remove"])
        compare(made.confirmingPurge, false)
        fixtureSettings.daemonInstalled = false
        verify(!findChild(made, "removalRow").visible)
        fixtureSettings.serviceNeedsApproval = true // a registration waiting for approval can be removed too
        verify(findChild(made, "removalRow").visible)
    }

    function test_eraseOnlyAfterTheConfirmation_data() {
        return [
            { tag: "cancel", button: "cancelErase", done: [] },
            { tag: "erase", button: "eraseEverything", done: ["eraseEverything"] },
        ]
    }

    function test_eraseOnlyAfterTheConfirmation(data) {
        const made = page()
        openTroubleshooting(made)
        clickNamed(made, "removeAndErase")
        compare(made.confirmingPurge, true)
        const dialog = confirmation(made)
        tryCompare(dialog, "opened", true)
        compare(fixtureActions.done, [])
        const title = findChild(dialog.contentItem, "confirmationTitle")
        compare(title.text, "Remove Tovrin’s service and erase its data?")
        mouseClick(findChild(dialog.contentItem, data.button))
        tryCompare(dialog, "visible", false)
        compare(made.confirmingPurge, false)
        compare(fixtureActions.done, data.done)
    }

    // A dialog named by its title, opening on the safe button; closed either
    // way but by erasing, the keys go back to the button that opened it.
    function test_theConfirmationTakesTheKeysAndGivesThemBack_data() {
        return [
            { tag: "Escape", key: Qt.Key_Escape },
            { tag: "Cancel", key: Qt.Key_Space },
        ]
    }
    function test_theConfirmationTakesTheKeysAndGivesThemBack(data) {
        const made = page()
        openTroubleshooting(made)
        const opener = findChild(made, "removeAndErase")
        opener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        const dialog = confirmation(made)
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Remove Tovrin’s service and erase its data?")
        const window = made.Window.window
        compare(window.activeFocusItem, findChild(dialog.contentItem, "cancelErase"))
        keyClick(data.key)
        tryCompare(dialog, "visible", false)
        compare(window.activeFocusItem, opener)
        compare(fixtureActions.done, [])
    }

    // A key held on "Remove and erase data" opens the confirmation once, and
    // its repeats press nothing there: it stays open on Cancel.
    function test_aHeldKeyOpensTheConfirmationOnce_data() {
        const rows = []
        for (const key of [{ name: "Return", code: Qt.Key_Return }, { name: "Space", code: Qt.Key_Space }])
            for (const form of ["toolkit", "busy", "detectable"])
                rows.push({ tag: `${key.name}, ${form}`, key: key.code, form: form })
        return rows
    }
    function test_aHeldKeyOpensTheConfirmationOnce(data) {
        const made = page()
        openTroubleshooting(made)
        const dialog = confirmation(made)
        let opened = 0
        dialog.aboutToShow.connect(() => ++opened)
        findChild(made, "removeAndErase").forceActiveFocus(Qt.TabFocusReason)
        KeyHold.hold(made.Window.window, data.key, 10, data.form)
        tryCompare(dialog, "opened", true)
        compare(opened, 1)
        compare(made.Window.window.activeFocusItem, findChild(dialog.contentItem, "cancelErase"))
        compare(fixtureActions.done, [])
    }

    // Return with the keys on Cancel, where the confirmation opens, never erases.
    function test_returnOnCancelErasesNothing() {
        const made = page()
        made.confirmingPurge = true
        const dialog = confirmation(made)
        tryCompare(dialog, "opened", true)
        compare(made.Window.window.activeFocusItem, findChild(dialog.contentItem, "cancelErase"))
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        compare(fixtureActions.done, [])
    }

    function test_escapeDismissesTheConfirmationLikeCancel() {
        const made = page()
        made.confirmingPurge = true
        const dialog = confirmation(made)
        tryCompare(dialog, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(made, "confirmingPurge", false)
        compare(fixtureActions.done, [])
    }

    function test_aProblemTakesTheSelectionAndKeepsItAfterRecovery() {
        const made = page()
        compare(made.selected, "service")
        mouseClick(findChild(made, "lamp-led"))
        compare(made.selected, "led")
        compare(findChild(made, "detailTitle").text, "MagSafe light")
        verify(findChild(made, "lamp-led").Accessible.selected)
        fixtureSettings.serviceState = 6 // stopped answering
        compare(made.selected, "service")
        compare(findChild(made, "headline").text, "Something’s wrong.")
        fixtureSettings.serviceState = 8
        compare(made.selected, "service")
        compare(findChild(made, "headline").text, "Yes, everything’s in place.")
    }

    function test_aNewPageSelectsTheFirstProblem() {
        fixtureLogin.status = "requiresApproval"
        fixtureUpdates.available = "1.0.2"
        const made = page()
        compare(made.selected, "login")
        compare(findChild(made, "headline").text, "Almost. Two things to do.")
        compare(findChild(made, "headFix").title, "Open Login Items")
    }

    function test_headerButtonRunsTheRepair_data() {
        return [
            { tag: "stopped service", state: 6, login: "enabled", update: null, done: ["reinstall"], checks: 0 },
            { tag: "not installed", state: 0, login: "enabled", update: null, done: ["install"], checks: 0 },
            { tag: "awaiting approval", state: 1, login: "enabled", update: null, done: ["openLoginItems"], checks: 0 },
            { tag: "login item", state: 8, login: "requiresApproval", update: null, done: ["openLoginItems"], checks: 0 },
            { tag: "update", state: 8, login: "enabled", update: "1.0.2", done: [], checks: 1 },
        ]
    }

    function test_headerButtonRunsTheRepair(data) {
        fixtureSettings.serviceState = data.state
        fixtureLogin.status = data.login
        fixtureUpdates.available = data.update
        const made = page()
        clickNamed(made, "headFix")
        compare(fixtureActions.done, data.done)
        compare(fixtureUpdates.checks, data.checks)
        compare(fixtureUpdates.checking, data.checks > 0)
    }

    // A failed check is no "Up to date": the lamp says what the card says.
    function test_aFailedCheckIsNoUpToDate() {
        fixtureUpdates.unreachable = true
        fixtureUpdates.lastCheck = new Date(2026, 2, 1)
        const made = page()
        compare(findChild(made, "lamp-updates").Accessible.name, "Updates, Couldn’t check")
        mouseClick(findChild(made, "lamp-updates"))
        compare(findChild(made, "explanation").text, "Couldn’t check. Nothing installs until you say yes.")
    }

    // The disclosure's state, as the accessibility bridge reads it.
    function test_troubleshootingSaysWhetherItIsOpen() {
        const made = page()
        const header = findChild(findChild(made, "troubleshooting"), "disclosureHeader")
        compare(header.expanded, false)
        header.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(header.expanded, true)
        keyClick(Qt.Key_Space)
        compare(header.expanded, false)
    }

    function test_updatesDetailTellsTheCheckersStateAndThePromise() {
        fixtureUpdates.automatic = false
        const made = page()
        mouseClick(findChild(made, "lamp-updates"))
        compare(findChild(made, "explanation").text, "Checking is off. Nothing installs until you say yes.")
    }

    function test_runSetupAgainIsThePagesSignal() {
        const made = page()
        setupSpy.target = made
        setupSpy.clear()
        clickNamed(made, "detailButton-runSetup")
        compare(setupSpy.count, 1)
        compare(fixtureActions.done, [])
    }

    function test_footerLinksOpenTheMakersAddresses() {
        const made = page()
        clickNamed(made, "privacy")
        clickNamed(made, "writeToUs")
        compare(fixtureActions.done, ["openLink https://tovrin.app/legal/privacy", "openLink mailto:hello@tovrin.app"])
    }

    function test_tabWalksThePageInReadingOrder() {
        const made = page()
        openTroubleshooting(made)
        // The selected lamp (the row is one Tab stop), the piece's repairs, the
        // troubleshooting card and its buttons, the footer's links.
        compare(FocusWalk.walk(test, made.Window.window, false),
                ["Charge service, Running", "Reinstall", "Run setup again", "Troubleshooting",
                 "Copy", "Reset", "Remove", "Remove and erase data", "Website", "Privacy", "Write to us"])
    }

    // The lamps are a list of tabs: the arrows select along the row, held at
    // its ends, the keys going with the selection; each lamp tells what its
    // piece's detail explains, which a screen reader says as it comes.
    function test_theArrowsSelectAlongTheLamps() {
        const made = page()
        const window = made.Window.window
        const lamp = (piece) => findChild(made, "lamp-" + piece)
        compare(findChild(made, "lamps").Accessible.role, Accessible.PageTabList)
        lamp("service").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Left)
        compare(made.selected, "service", "held at the start")
        keyClick(Qt.Key_Right)
        compare(made.selected, "verified")
        compare(window.activeFocusItem, lamp("verified"))
        verify(!lamp("service").activeFocusOnTab, "the lamp left is no Tab stop")
        compare(lamp("verified").Accessible.description, findChild(made, "explanation").text)
        for (let i = 0; i < 6; ++i) keyClick(Qt.Key_Right)
        compare(made.selected, "updates", "held at the end")
        keyClick(Qt.Key_Left)
        compare(made.selected, "history")
        compare(window.activeFocusItem, lamp("history"))
        verify(lamp("history").Accessible.description.length > 0)
    }

    // A repair's button keeps the keys as the page's facts change under it
    // ("Check now" becomes "Checking…"), for the window it opened to give them back.
    function test_aButtonKeepsTheKeysAsItsWordsChange() {
        fixtureUpdates.automatic = false
        const made = page()
        mouseClick(findChild(made, "lamp-updates"))
        const button = findChild(made, "detailButton-checkUpdates")
        compare(button.title, "Check now")
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(fixtureUpdates.checks, 1)
        compare(button.title, "Checking…")
        fixtureUpdates.checking = false
        fixtureUpdates.available = "1.0.2"
        compare(made.Window.window.activeFocusItem, button)
    }
}
