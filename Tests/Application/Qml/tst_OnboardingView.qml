import QtQuick
import QtTest
import "qrc:/onboarding"
import "../Fixtures/FocusWalk.js" as FocusWalk

// The onboarding page draws what its model gives and sends every press back
// to it: Return runs the primary button (unless a button has the focus),
// never the replacement's.
TestCase {
    id: test
    name: "OnboardingView"
    width: 700
    height: 480
    when: windowShown
    visible: true

    QtObject {
        id: fixtureModel
        property string stage: "welcome"
        property var screen: ({ title: "Welcome to Tovrin", lede: "", art: "none", rows: [] })
        property var buttons: []
        property bool canGoBack: false
        property var railFraction: null
        property var progress: null
        property int stepCount: 4
        property string railName: ""
        property bool copied: false
        property var profiles: []
        property bool profilesEnabled: false
        property QtObject loginItem: QtObject {
            property bool enabled: false
            function set(on) { fixtureModel.acts = fixtureModel.acts.concat(["login " + on]) }
        }
        property string loginHelp: ""
        property var acts: []
        property int checks: 0
        function check() { checks += 1 }
        function back() { acts = acts.concat(["back"]) }
        function act(action) { acts = acts.concat([action]) }
        function copyCommand() { acts = acts.concat(["copy"]) }
        // As the model does, every property anew: the view builds its rows and buttons again.
        function apply(id) {
            acts = acts.concat(["apply " + id])
            profiles = profiles.map(p => Object.assign({}, p, { selected: p.id === id }))
            screen = Object.assign({}, screen)
            buttons = buttons.slice()
        }
    }

    Component {
        id: viewComponent
        OnboardingView { model: fixtureModel }
    }

    function button(title, action, prominent, defaultAction, enabled) {
        return { title: title, action: action, prominent: prominent, defaultAction: defaultAction, enabled: enabled }
    }

    function init() {
        fixtureModel.stage = "welcome"
        fixtureModel.screen = { title: "Welcome to Tovrin", lede: "", art: "none", rows: [] }
        fixtureModel.profilesEnabled = false
        fixtureModel.acts = []
        fixtureModel.checks = 0
        fixtureModel.canGoBack = false
        fixtureModel.progress = null
        fixtureModel.railFraction = null
    }

    function test_returnRunsThePrimaryButtonAndTheCheckStartsOnce() {
        fixtureModel.buttons = [button("Let’s go", "next", true, true, true), button("Not now", "close", false, false, true)]
        const view = createTemporaryObject(viewComponent, test)
        compare(fixtureModel.checks, 1)
        keyClick(Qt.Key_Return)
        compare(fixtureModel.acts, ["next"])
        mouseClick(findChild(view, "button-close"))
        compare(fixtureModel.acts, ["next", "close"])
    }

    function test_returnDoesNothingOnTheReplacementAndADisabledButtonTakesNoClick() {
        fixtureModel.buttons = [button("Replacing…", "migrate", true, false, false), button("Later", "close", false, false, true)]
        const view = createTemporaryObject(viewComponent, test)
        keyClick(Qt.Key_Return)
        mouseClick(findChild(view, "button-migrate"))
        compare(fixtureModel.acts, [])
        compare(findChild(view, "button-migrate").opacity, 0.5)
    }

    function test_theRailSpeaksItsStepOnlyWhenThereIsOne() {
        fixtureModel.buttons = []
        const view = createTemporaryObject(viewComponent, test)
        const rail = findChild(view, "progressRail")
        verify(rail.Accessible.ignored)
        verify(!findChild(view, "railFill").visible)
        fixtureModel.progress = 1
        fixtureModel.railFraction = 0.5
        fixtureModel.railName = "Step 2 of 4"
        fixtureModel.canGoBack = true
        verify(!rail.Accessible.ignored)
        compare(rail.Accessible.name, "Step 2 of 4")
        verify(findChild(view, "railFill").visible)
        const back = findChild(view, "backButton")
        verify(back.visible)
        mouseClick(back)
        compare(fixtureModel.acts, ["back"])
    }

    function profile(id, title, range) {
        return { id: id, icon: "leaf", title: title, detail: "", range: range, recommended: false, selected: false }
    }

    // Each kind of screen the steps show, by the controls it holds: the
    // screen's own (a Terminal line's copy button, the profile cards, the
    // login switch) before the footer's, the way back first there; a disabled
    // control is passed over. Tab meets each once in that order and Space works
    // it; Shift+Tab walks back the same way.
    function test_tabWalksEveryScreenInReadingOrderAndSpaceWorksEachControl() {
        const terminal = { kind: "command", text: "curl -fsSL https://tovrin.app/install | sudo sh" }
        const cases = [
            { name: "checking", rows: [{ kind: "waiting", text: "One moment." }], buttons: [], back: false,
              walk: [], acts: [] },
            { name: "welcome", rows: [{ kind: "bullet", icon: "bolt.fill", text: "Pick your limit", spoken: "Pick your limit" }], back: false,
              buttons: [button("Let’s go", "next", true, true, true), button("Not now", "close", false, false, true)],
              walk: ["Let’s go", "Not now"], acts: ["next", "close"] },
            { name: "the Terminal line, in review", rows: [terminal, { kind: "waiting", text: "Tovrin is watching." }],
              back: true,
              buttons: [button("Copy the line", "copy", true, true, true), button("Open Terminal", "terminal", false, false, true),
                        button("Continue", "next", false, false, true), button("Later", "close", false, false, true)],
              walk: ["Copy the command", "Back", "Copy the line", "Open Terminal", "Continue", "Later"],
              acts: ["copy", "back", "copy", "terminal", "next", "close"] },
            { name: "a replacement under way", rows: [{ kind: "bullet", icon: "clock.arrow.circlepath", text: "Your settings are kept", spoken: "Your settings are kept" }], back: true,
              buttons: [button("Replacing…", "migrate", true, false, false), button("Later", "close", false, false, true)],
              walk: ["Back", "Later"], acts: ["back", "close"] },
            { name: "a failed install with no line to copy", back: true,
              rows: [{ kind: "installMessage", text: "Denied." }, { kind: "command", text: "" }],
              buttons: [button("Try again", "install", true, true, true), button("Close", "close", false, false, true)],
              walk: ["Back", "Try again", "Close"], acts: ["back", "install", "close"] },
            { name: "tuning", rows: [{ kind: "profiles" }, { kind: "login" }], back: true, profilesEnabled: true,
              buttons: [button("Finish", "next", true, true, true)],
              walk: ["Unplugged, 50–70%", "Balanced, 60–80%", "Plugged in, 70–90%", "Launch Tovrin at login", "Back",
                     "Finish"],
              acts: ["apply 0", "apply 1", "apply 2", "login true", "back", "next"] },
            { name: "tuning without the service", rows: [{ kind: "profiles" }, { kind: "login" }], back: true,
              buttons: [button("Finish", "next", true, true, true)],
              walk: ["Launch Tovrin at login", "Back", "Finish"], acts: ["login true", "back", "next"] },
        ]
        fixtureModel.profiles = [profile(0, "Unplugged", "50–70%"), profile(1, "Balanced", "60–80%"),
                                 profile(2, "Plugged in", "70–90%")]
        for (const c of cases) {
            fixtureModel.screen = { title: c.name, lede: "", art: "none", rows: c.rows }
            fixtureModel.buttons = c.buttons
            fixtureModel.canGoBack = c.back
            fixtureModel.profilesEnabled = c.profilesEnabled === true
            fixtureModel.acts = []
            const view = createTemporaryObject(viewComponent, test)
            waitForRendering(view)
            const window = view.Window.window
            for (const name of c.walk) {
                keyClick(Qt.Key_Tab)
                compare(window.activeFocusItem.Accessible.name, name, c.name)
                keyClick(Qt.Key_Space)
            }
            compare(fixtureModel.acts, c.acts, c.name)
            keyClick(Qt.Key_Tab) // round to the first control
            compare(FocusWalk.walk(test, window, true), c.walk.slice().reverse(), c.name + ", backwards")
            view.destroy()
        }
    }

    // A new step, by a key or by itself, gives the keys to its first control:
    // the screen's own, else the footer's default button.
    function test_aNewStepGivesTheKeysToItsFirstControl() {
        fixtureModel.buttons = [button("Let’s go", "next", true, true, true), button("Not now", "close", false, false, true)]
        const view = createTemporaryObject(viewComponent, test)
        waitForRendering(view)
        const window = view.Window.window
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        compare(window.activeFocusItem.Accessible.name, "Not now")

        fixtureModel.stage = "terminal"
        fixtureModel.canGoBack = true
        fixtureModel.screen = { title: "terminal", lede: "", art: "none",
                                rows: [{ kind: "command", text: "curl -fsSL https://tovrin.app/install | sudo sh" }] }
        fixtureModel.buttons = [button("Later", "close", false, false, true), button("Continue", "next", true, true, true)]
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.Accessible.name === "Copy the command",
                  1000, "the screen's first control has the keys")

        fixtureModel.stage = "waiting"
        fixtureModel.screen = { title: "waiting", lede: "", art: "none", rows: [{ kind: "waiting", text: "One moment." }] }
        fixtureModel.buttons = [button("Later", "close", false, false, true), button("Continue", "next", true, true, true)]
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.Accessible.name === "Continue",
                  1000, "the default button has the keys")

        // The same step built again (a poll's news): the keys stay on their control.
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        compare(window.activeFocusItem.Accessible.name, "Later")
        fixtureModel.buttons = fixtureModel.buttons.slice()
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.Accessible.name === "Later", 1000)
    }

    // A card picked with Space keeps the keys, and Tab goes on from it.
    function test_aPickedCardKeepsTheKeys() {
        fixtureModel.stage = "tuning"
        fixtureModel.profiles = [profile(0, "Unplugged", "50–70%"), profile(1, "Balanced", "60–80%"),
                                 profile(2, "Plugged in", "70–90%")]
        fixtureModel.profilesEnabled = true
        fixtureModel.screen = { title: "tuning", lede: "", art: "none", rows: [{ kind: "profiles" }, { kind: "login" }] }
        fixtureModel.buttons = [button("Finish", "next", true, true, true)]
        const view = createTemporaryObject(viewComponent, test)
        waitForRendering(view)
        const window = view.Window.window
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Space)
        compare(fixtureModel.acts, ["apply 1"])
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "profileCard1", 1000,
                  "the picked card has the keys")
        verify(window.activeFocusItem.Accessible.selected)
        keyClick(Qt.Key_Tab)
        compare(window.activeFocusItem.Accessible.name, "Plugged in, 70–90%")
    }

    // Return and Enter press a focused button, as Space does; on any other
    // control (the switch) or with nothing focused they run the step's default.
    function test_returnPressesTheFocusedButtonElseTheDefault() {
        fixtureModel.screen = { title: "tuning", lede: "", art: "none", rows: [{ kind: "login" }] }
        fixtureModel.buttons = [button("Finish", "next", true, true, true)]
        fixtureModel.canGoBack = true
        const view = createTemporaryObject(viewComponent, test)
        waitForRendering(view)
        const window = view.Window.window
        keyClick(Qt.Key_Return)
        compare(fixtureModel.acts, ["next"], "nothing focused: the default")
        keyClick(Qt.Key_Tab)
        compare(window.activeFocusItem.Accessible.name, "Launch Tovrin at login")
        keyClick(Qt.Key_Return)
        compare(fixtureModel.acts, ["next", "next"], "a switch leaves Return to the default")
        keyClick(Qt.Key_Tab)
        compare(window.activeFocusItem.Accessible.name, "Back")
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        compare(fixtureModel.acts, ["next", "next", "back", "back"], "Return and Enter press the focused Back")
        keyClick(Qt.Key_Tab)
        compare(window.activeFocusItem.Accessible.name, "Finish")
        keyClick(Qt.Key_Return)
        compare(fixtureModel.acts, ["next", "next", "back", "back", "next"])
    }

    // While macOS asks for the password the replacement's button waits
    // disabled: the wait is said once, and the keys go back to the button as
    // soon as it can be pressed again (the prompt cancelled).
    function test_theReplacementsWaitIsSaidAndTheKeysComeBack() {
        const service = { title: "Replace the old charge service", lede: "", art: "none", rows: [] }
        fixtureModel.screen = service
        fixtureModel.buttons = [button("Replace the service…", "migrate", true, false, true),
                                button("Later", "close", false, false, true)]
        const view = createTemporaryObject(viewComponent, test)
        waitForRendering(view)
        const window = view.Window.window
        keyClick(Qt.Key_Tab)
        compare(window.activeFocusItem.Accessible.name, "Replace the service…")
        const said = findChild(view, "screenAnnouncement")
        verify(!said.visible)

        fixtureModel.screen = Object.assign({}, service, { announcement: "Replacing the service. macOS asks for your Mac password." })
        fixtureModel.buttons = [button("Replacing…", "migrate", true, false, false), button("Later", "close", false, false, true)]
        verify(said.visible, "the wait is said")
        compare(said.Accessible.name, "Replacing the service. macOS asks for your Mac password.")
        compare(said.Accessible.role, Accessible.Notification)

        fixtureModel.screen = service
        fixtureModel.buttons = [button("Replace the service…", "migrate", true, false, true),
                                button("Later", "close", false, false, true)]
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.Accessible.name === "Replace the service…",
                  1000, "the keys back on the button")
        verify(!said.visible)
        keyClick(Qt.Key_Space)
        compare(fixtureModel.acts, ["migrate"])
    }
}
