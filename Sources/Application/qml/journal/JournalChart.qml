import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// The legend over the history chart, on a card, with 12 pt below it.
Item {
    id: root
    property var series: null
    property int limit: 80
    property var axis: []
    property string summary
    readonly property alias chart: chart

    implicitHeight: card.height + 12

    Surface {
        id: card
        width: root.width
        height: content.implicitHeight + 32
        Column {
            id: content
            x: 18
            y: 16
            width: card.width - 36
            spacing: 12
            Row {
                spacing: 16
                Repeater {
                    model: [
                        { label: qsTr("Charge"), color: Ember.ember, thickness: 3 },
                        { label: qsTr("Temperature"), color: Qt.rgba(Ember.text2.r, Ember.text2.g, Ember.text2.b, 0.75), thickness: 1.6 }
                    ]
                    Row {
                        required property var modelData
                        spacing: 6
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: modelData.thickness
                            radius: height / 2
                            color: modelData.color
                        }
                        PlainText {
                            text: modelData.label
                            font: Typeface.words(12.5, Font.DemiBold)
                            color: Ember.text2
                        }
                    }
                }
                Row {
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 10
                        radius: 3
                        color: Ember.zone
                    }
                    PlainText {
                        text: qsTr("Plugged in")
                        font: Typeface.words(12.5, Font.DemiBold)
                        color: Ember.text2
                    }
                }
            }
            HistoryChart {
                id: chart
                objectName: "historyChart"
                width: parent.width
                series: root.series
                limit: root.limit
                axis: root.axis
                summary: root.summary
            }
        }
    }
}
