import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// The calibration card while no run is going: what the last run measured,
// why it stopped if it did, and the way to start one.
Item {
    id: root
    property var shown: ({})
    property bool confirming: false
    readonly property alias startButton: calibrate
    signal asked()
    signal started()
    signal declined()

    implicitHeight: visible ? card.height + 18 : 0

    // The confirmation and the start row take each other's place: a focused
    // button hands the focus to the one now in its place, or the keys would
    // start again from the window's first control.
    function press(button, act, next) {
        const focused = button.activeFocus
        act()
        if (focused) next.forceActiveFocus(Qt.TabFocusReason)
    }

    Surface {
        id: card
        objectName: "surface"
        width: root.width
        height: body.implicitHeight + 36
        Column {
            id: body
            x: 18
            y: 18
            width: card.width - 36

            Item {
                width: parent.width
                height: Math.max(headline.implicitHeight, state.implicitHeight)
                PlainText {
                    id: headline
                    objectName: "calibrationHeadline"
                    width: parent.width - state.implicitWidth - 20
                    text: root.shown.headline || ""
                    font: Typeface.words(21, Font.Bold, -0.3)
                    color: Ember.text
                    wrapMode: Text.Wrap
                }
                StateWord {
                    id: state
                    objectName: "stateWord"
                    x: parent.width - implicitWidth
                    y: headline.baselineOffset - 13 * 0.8
                    level: root.shown.stateLevel || "off"
                    text: root.shown.stateText || ""
                }
            }
            PlainText {
                objectName: "detail"
                topPadding: 6
                width: parent.width
                text: root.shown.detail || ""
                font: Typeface.words(12.5, Font.Normal)
                lineSpacing: 3
                color: Ember.text2
                wrapMode: Text.Wrap
            }
            Row {
                visible: (root.shown.failure || "").length > 0
                topPadding: 12
                spacing: 8
                width: parent.width
                Symbol {
                    name: "exclamationmark.triangle.fill"
                    size: 11
                    color: Ember.danger
                }
                PlainText {
                    objectName: "failure"
                    width: parent.width - 8 - 14
                    text: root.shown.failure || ""
                    font: Typeface.words(12, Font.Normal)
                    color: Ember.text2
                    wrapMode: Text.Wrap
                }
            }
            Column {
                objectName: "confirmation"
                visible: root.confirming
                topPadding: 14
                spacing: 8
                width: parent.width
                PlainText {
                    id: beforeTitle
                    text: qsTr("Before you start")
                    font: Typeface.words(12.5, Font.DemiBold)
                    color: Ember.text
                }
                PlainText {
                    id: beforeText
                    width: parent.width
                    text: root.shown.confirmation || ""
                    font: Typeface.words(12, Font.Normal)
                    lineSpacing: 2.5
                    color: Ember.text2
                    wrapMode: Text.Wrap
                }
                Row {
                    topPadding: 2
                    spacing: 10
                    // Escape answers "Not now", wherever in the confirmation the focus is.
                    Keys.onEscapePressed: root.press(startRun.activeFocus ? startRun : notNow, () => root.declined(),
                                                     calibrate)
                    EmberButton {
                        id: startRun
                        objectName: "startRun"
                        title: qsTr("Start the run")
                        showsKey: true
                        onAction: root.press(startRun, () => root.started(), calibrate)
                        // The warning is heard as the keys come here, which is as it opens.
                        Accessible.description: beforeTitle.text + ". " + beforeText.text
                    }
                    EmberButton {
                        id: notNow
                        objectName: "notNow"
                        title: qsTr("Not now")
                        showsKey: true
                        onAction: root.press(notNow, () => root.declined(), calibrate)
                    }
                }
            }
            // The padding sits outside the row that centres the button and its
            // note, so that they centre on each other and not on the padding.
            Column {
                objectName: "startRow"
                visible: !root.confirming
                enabled: !root.shown.blocked
                opacity: enabled ? 1 : 0.5
                topPadding: 14
                Row {
                    spacing: 10
                    EmberButton {
                        id: calibrate
                        objectName: "calibrate"
                        anchors.verticalCenter: parent.verticalCenter
                        title: root.shown.startTitle || ""
                        showsKey: true
                        onAction: root.press(calibrate, () => root.asked(), startRun)
                    }
                    PlainText {
                        objectName: "startNote"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text.length > 0
                        text: root.shown.startNote || ""
                        font: Typeface.words(11.5, Font.Normal)
                        color: Ember.text3
                    }
                }
            }
            Column {
                objectName: "measurement"
                visible: (root.shown.measurement || []).length > 0
                width: parent.width
                Item { width: 1; height: 14 }
                RowDivider { width: parent.width }
                Item { width: 1; height: 14 }
                Repeater {
                    model: root.shown.measurement || []
                    Column {
                        required property var modelData
                        width: parent.width
                        RowDivider { visible: modelData.divider; width: parent.width }
                        InfoRow {
                            label: modelData.label
                            reading: modelData.value
                            valueColor: modelData.accent ? Ember.mintText : Ember.text
                            iconColor: Ember.mintText
                        }
                    }
                }
            }
        }
    }
}
