import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// Calibration: start a run after a confirmation, follow it step by step,
// stop it, and read what every run measured.
Item {
    id: page
    property var settings: null
    property var battery: null
    property var lock: null
    // True while the Start confirmation is open; never persisted.
    property bool confirming: false

    readonly property var shown: CalibrationRules.page(settings ? settings.cal : ({}), {
        statusPct: settings ? settings.statusPct : 0,
        limit: settings ? settings.limit : 80,
        cycleCount: battery ? battery.cycleCount : null,
        canReachService: settings ? settings.canReachService : false,
        lockActive: lock ? lock.active : false,
        macOSMajor: lock ? lock.macOSMajor : 0
    })

    implicitHeight: content.implicitHeight

    function setCalibrating(on) {
        if (settings) settings.setCalibrating(on)
    }

    // The keys follow the run: a run's start or end swaps the two cards, and
    // the focus a card's button held (or lost as the card hid) goes to the
    // button now in its place, Stop or Calibrate.
    property bool keysOnRun: false
    readonly property Item focused: Window.activeFocusItem
    onFocusedChanged: {
        // A hidden button hands the focus to its scope, which is no control: keep the last answer.
        if (focused === null || !focused.activeFocusOnTab) return
        keysOnRun = focused === idleCard.startButton || focused === runningCard.stopButton
    }
    readonly property bool running: shown.running
    // When the run the page saw going began, for the words said as it ends.
    property var runStartedAt: null
    Component.onCompleted: if (running) runStartedAt = shown.startedAt
    onRunningChanged: {
        let ending = ""
        if (running) {
            runStartedAt = shown.startedAt
            runEnd.text = ""
        } else if (settings) {
            ending = CalibrationRules.ending(settings.cal, runStartedAt)
        }
        const moves = keysOnRun
        // The keys move first: a reader speaks the end after the button it lands on, not over it.
        Qt.callLater(() => {
            const button = page.running ? runningCard.stopButton : idleCard.startButton
            if (moves && button.visible && button.enabled) button.forceActiveFocus(Qt.TabFocusReason)
            if (ending.length > 0) runEnd.text = ending
        })
    }
    Announcement {
        id: runEnd
        objectName: "runEnd"
    }

    Column {
        id: content
        width: page.width

        PageHeader {
            width: parent.width
            title: qsTr("Calibration")
            subtitle: qsTr("Your Mac doesn't measure what's in the battery, it estimates. Calibration is how that estimate gets checked.")
        }
        CalibrationIdleCard {
            id: idleCard
            objectName: "idleCard"
            visible: !page.shown.running
            width: parent.width
            shown: page.shown
            confirming: page.confirming
            onAsked: page.confirming = true
            onStarted: { page.setCalibrating(true); page.confirming = false }
            onDeclined: page.confirming = false
        }
        CalibrationRunningCard {
            id: runningCard
            objectName: "runningCard"
            visible: page.shown.running
            width: parent.width
            shown: page.shown
            onStopped: page.setCalibrating(false)
        }
        SettingsCard {
            objectName: "historyCard"
            visible: page.shown.history.length > 0
            width: parent.width
            title: qsTr("Every measurement so far")
            footnote: page.shown.trend
            Repeater {
                model: page.shown.history
                Column {
                    required property var modelData
                    width: parent.width
                    RowDivider { visible: modelData.divider; width: parent.width }
                    InfoRow {
                        label: modelData.label
                        reading: modelData.value
                        valueColor: modelData.accent ? Ember.mintText : Ember.text
                    }
                }
            }
        }
        SettingsCard {
            objectName: "stepsCard"
            width: parent.width
            title: qsTr("What a run does")
            footnote: page.shown.footnote
            Repeater {
                model: page.shown.steps
                Column {
                    required property var modelData
                    required property int index
                    width: parent.width
                    RowDivider { visible: index > 0; width: parent.width }
                    StepRow {
                        width: parent.width
                        number: modelData.number
                        title: modelData.title
                        reason: modelData.reason
                        mark: modelData.mark
                    }
                }
            }
        }
        NoteCard {
            objectName: "unsupportedNote"
            visible: page.settings ? !page.settings.dischargeSupported : false
            width: parent.width
            icon: "powerplug"
            tint: Ember.proText
            title: qsTr("You'll have to unplug for one step")
            text: qsTr("This Mac won't let software cut the adapter, so Tovrin can't run the battery down for you. The discharge step will only move while you're actually on battery. Everything else works the same.")
            border: Ember.ring
            background: Ember.screen
        }
        NoteCard {
            objectName: "honestyNote"
            width: parent.width
            icon: "info.circle"
            tint: Ember.text2
            title: qsTr("What this doesn't do")
            text: qsTr("Calibrating repairs nothing. No capacity comes back and no cycle is undone: the battery ends up exactly where it started, with a number you can trust attached to it. The sweep itself costs about one cycle, so every two or three months is plenty, and more often than that is just wear.")
            border: Ember.ring
            background: Ember.screen
        }
    }
}
