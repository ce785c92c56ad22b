import QtQuick
import QtQuick.Controls
import Tovrin.Bridge
import "../kit"
import "../panel"
import "." as Onboarding

// The onboarding window's page, 700 × 480 and always dark: the progress rail,
// the step's screen in a scrolling area, and the footer with the way back and
// the step's buttons. Everything it shows comes from `model`.
Item {
    id: root
    property var model: null

    implicitWidth: 700
    implicitHeight: 480

    Binding { target: Ember; property: "dark"; value: true }
    // The keys reach the page with nothing focused, and from wherever they go unused.
    focus: true
    Keys.onPressed: (event) => { event.accepted = Keyboard.scrollPage(scroller, event.key, event.modifiers) }
    Component.onCompleted: if (model) model.check()

    readonly property var screen: model ? model.screen : ({})

    Onboarding.StepFocus {
        view: root
        screen: page
        footer: footer
        step: root.model ? root.model.stage || "" : ""
        words: root.screen.words || ""
    }

    // A footer button that waits disabled (the replacement while macOS asks
    // for the password) lets go of the keys, and the step's focus keeper puts
    // them on the next control; the wait is said, and the keys go back to the
    // button once it can be pressed again, unless the person moved them meanwhile.
    property string keysOn: "" // the action of the footer button that last had the keys
    property string waitedOn: "" // that action, while a wait that took its keys lasts
    property string waitedFocus: "" // where the keys were put as the wait began
    readonly property Item focused: Window.activeFocusItem
    onFocusedChanged: {
        // Let go to a scope, which is no control: keep the last answer.
        if (focused === null || !focused.activeFocusOnTab) return
        // Put (or put again, as the step is made anew) where the wait put them.
        if (waitedOn.length > 0 && (waitedFocus.length === 0 || focused.objectName === waitedFocus)) {
            waitedFocus = focused.objectName
            return
        }
        keysOn = focused.objectName.startsWith("button-") ? focused.objectName.slice(7) : ""
        waitedOn = ""
        waitedFocus = ""
    }
    readonly property bool waiting: (screen.announcement || "").length > 0
    onWaitingChanged: {
        if (!waiting) {
            Qt.callLater(giveTheKeysBack)
            return
        }
        waitedOn = keysOn
        waitedFocus = ""
    }
    function giveTheKeysBack() {
        if (waiting || waitedOn.length === 0) return
        const name = focused && focused.activeFocusOnTab ? focused.objectName : ""
        if (name.length > 0 && name !== waitedFocus) return
        for (let i = 0; i < footer.children.length; ++i) {
            const button = footer.children[i]
            if (button.objectName === "button-" + waitedOn && button.enabled) {
                button.forceActiveFocus(Qt.OtherFocusReason)
                return
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Ember.bg
    }
    Announcement {
        objectName: "screenAnnouncement"
        text: root.screen.announcement || ""
    }
    ProgressRail {
        id: rail
        objectName: "progressRail"
        width: parent.width
        fraction: root.model ? root.model.railFraction : null
        step: root.model ? root.model.progress : null
        name: root.model ? root.model.railName : ""
    }
    Flickable {
        id: scroller
        anchors.top: rail.bottom
        anchors.bottom: footer.top
        width: parent.width
        contentHeight: page.implicitHeight + 36 + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: PageScrollBar {
            page: scroller
            policy: ScrollBar.AsNeeded
            Accessible.name: qsTr("Scroll the page")
            Accessible.ignored: scroller.contentHeight <= scroller.height
        }
        FocusFollower { page: scroller }

        Onboarding.Screen {
            id: page
            objectName: "screen"
            x: 40
            y: 36
            width: root.width - 80
            title: root.screen.title || ""
            lede: root.screen.lede || ""
            art: [
                TovrinLogo {
                    visible: root.screen.art === "logo"
                    size: visible ? 58 : 0
                    y: 2
                    Accessible.ignored: true
                    Shadow {
                        z: -1
                        radius: 29
                        blur: 18
                        color: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.35)
                    }
                },
                ChargingRowArt {
                    visible: root.screen.art === "chargingRow"
                    width: visible ? implicitWidth : 0
                    height: visible ? implicitHeight : 0
                    label: root.screen.artCaption || ""
                },
                BatteryArt {
                    visible: root.screen.art === "battery"
                    width: visible ? implicitWidth : 0
                    height: visible ? implicitHeight : 0
                    fill: root.screen.batteryFill || 0
                    caption: root.screen.artCaption || ""
                }
            ]
            Column {
                width: parent.width
                Repeater {
                    model: root.screen.rows || []
                    ScreenRow {
                        width: parent.width
                        row: modelData
                        model: root.model
                    }
                }
            }
        }
    }
    Row {
        id: footer
        objectName: "footer"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
        // The back arrow's symbol sits flush with the screen's left edge.
        x: back.visible ? 40 - 6.5 : 40
        height: 40 + 10
        topPadding: 10
        spacing: 10
        PanelIconButton {
            id: back
            objectName: "backButton"
            visible: root.model ? root.model.canGoBack : false
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: 5
            icon: "chevron.left"
            help: qsTr("Back")
            onAction: root.model.back()
        }
        Repeater {
            model: root.model ? root.model.buttons : []
            EmberButton {
                objectName: "button-" + modelData.action
                title: modelData.title
                prominent: modelData.prominent
                large: true
                defaultAction: modelData.defaultAction
                showsKey: true
                enabled: modelData.enabled
                opacity: enabled ? 1 : 0.5
                onAction: root.model.act(modelData.action)
                onEnabledChanged: Qt.callLater(root.giveTheKeysBack)
                Component.onCompleted: Qt.callLater(root.giveTheKeysBack)
            }
        }
    }
}
