import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// The calibration card while a run goes: the step, why it matters, how far
// it got, and the way to stop.
Item {
    id: root
    property var shown: ({})
    readonly property alias stopButton: stop
    signal stopped()

    implicitHeight: visible ? card.height + 18 : 0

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
                height: Math.max(calibrating.implicitHeight, counter.implicitHeight)
                Row {
                    id: calibrating
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: Ember.ember
                    }
                    PlainText {
                        text: qsTr("Calibrating")
                        font: Typeface.words(13, Font.DemiBold)
                        color: Ember.emberText
                    }
                }
                PlainText {
                    id: counter
                    objectName: "stepCounter"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.shown.counter || ""
                    font: Typeface.words(11.5, Font.Normal)
                    color: Ember.text3
                }
            }
            PlainText {
                objectName: "stepTitle"
                topPadding: 10
                text: root.shown.stepTitle || ""
                font: Typeface.figures(20, Font.DemiBold)
                color: Ember.text
            }
            PlainText {
                topPadding: 6
                width: parent.width
                text: root.shown.reason || ""
                font: Typeface.words(12.5, Font.Normal)
                lineSpacing: 3
                color: Ember.text2
                wrapMode: Text.Wrap
            }
            Column {
                visible: root.shown.soak === true
                width: parent.width
                Item { width: 1; height: 14 }
                SoakBar {
                    objectName: "soakBar"
                    width: parent.width
                    fraction: root.shown.soakFraction || 0
                }
                PlainText {
                    objectName: "soakText"
                    topPadding: 6
                    width: parent.width
                    text: root.shown.soakText || ""
                    font: Typeface.words(11.5, Font.Normal)
                    color: Ember.text3
                    wrapMode: Text.Wrap
                }
            }
            // The charge on its way to the step's end, read as a progress bar
            // whose value is the charge; only the step's change is said aloud.
            // Its place holds while the text waits: a reader says the
            // percentages only of a bar it can place on the screen.
            PlainText {
                objectName: "progressLine"
                readonly property real value: root.shown.charge || 0
                readonly property real from: 0
                readonly property real to: 100
                visible: root.shown.soak !== true
                width: parent.width
                topPadding: 12
                text: root.shown.progress || ""
                font: Typeface.words(12.5, Font.Medium)
                color: Ember.emberText
                Accessible.role: Accessible.ProgressBar
                Accessible.name: text
            }
            Announcement {
                objectName: "stepAnnouncement"
                text: root.shown.announcement || ""
            }
            // Padded outside the row, so that the button and its note centre on each
            // other and not on the padding.
            Column {
                topPadding: 16
                Row {
                    spacing: 10
                    EmberButton {
                        id: stop
                        objectName: "stop"
                        anchors.verticalCenter: parent.verticalCenter
                        title: qsTr("Stop")
                        destructive: true
                        showsKey: true
                        onAction: root.stopped()
                    }
                    PlainText {
                        objectName: "started"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text.length > 0
                        text: root.shown.started || ""
                        font: Typeface.words(11.5, Font.Normal)
                        color: Ember.text3
                    }
                }
            }
        }
    }
    Rectangle {
        width: card.width
        height: card.height
        radius: 20
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.45)
    }
}
