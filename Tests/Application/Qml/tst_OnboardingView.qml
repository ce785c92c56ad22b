import QtQuick
import QtTest
import "qrc:/onboarding"

// The onboarding page draws what its model gives and sends every press back
// to it: Return runs the primary button, never the replacement's.
TestCase {
    id: test
    name: "OnboardingView"
    width: 700
    height: 480
    when: windowShown
    visible: true

    QtObject {
        id: fixtureModel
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
        property var loginItem: null
        property string loginHelp: ""
        property var acts: []
        property int checks: 0
        function check() { checks += 1 }
        function back() { acts = acts.concat(["back"]) }
        function act(action) { acts = acts.concat([action]) }
        function copyCommand() { acts = acts.concat(["copy"]) }
        function apply(id) {}
    }

    Component {
        id: viewComponent
        OnboardingView { model: fixtureModel }
    }

    function button(title, action, prominent, defaultAction, enabled) {
        return { title: title, action: action, prominent: prominent, defaultAction: defaultAction, enabled: enabled }
    }

    function init() {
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
}
