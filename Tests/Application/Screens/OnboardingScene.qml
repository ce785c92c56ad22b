import QtQuick
import "qrc:/onboarding"

// One onboarding screen from fixture words, as the window shows it (always dark).
Item {
    id: root
    property bool dark: true
    property string fixture
    property var words: ({})

    implicitWidth: 700
    implicitHeight: 480

    QtObject {
        id: fixtureLogin
        property bool enabled: root.words.loginOn === true
        function set(on) {}
    }
    QtObject {
        id: fixtureModel
        property var screen: root.words.screen
        property var buttons: root.words.buttons
        property bool canGoBack: root.words.canGoBack === true
        property var railFraction: root.words.railFraction === undefined ? null : root.words.railFraction
        property var progress: root.words.progress === undefined ? null : root.words.progress
        property int stepCount: root.words.stepCount
        property string railName: root.words.railName || ""
        property bool copied: root.words.copied === true
        property var profiles: root.words.profiles || []
        property bool profilesEnabled: root.words.profilesEnabled === true
        property var loginItem: fixtureLogin
        property string loginHelp: root.words.loginHelp || ""
        function check() {}
        function back() {}
        function act(action) {}
        function copyCommand() {}
        function apply(id) {}
    }
    OnboardingView {
        anchors.fill: parent
        model: fixtureModel
    }
}
