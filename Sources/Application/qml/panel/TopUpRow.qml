import QtQuick
import Tovrin.Bridge
import "../kit"

// The switch that asks the service to charge to 100 % once. It shows what the
// service reports (a top-up in progress), not what was asked for.
Item {
    id: root
    required property var settings
    required property bool canChange

    implicitHeight: row.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Ember.well
    }
    Help {
        text: PanelRules.topUpTooltip(root.settings.statusTopUp, root.settings.limit)
        control: toggle
    }
    Row {
        id: row
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Item {
            width: 16
            height: toggle.height
            Symbol {
                anchors.centerIn: parent
                name: "bolt.fill"
                size: 12
                color: Ember.text2
            }
        }
        Row {
            id: words
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            PlainText {
                id: title
                text: qsTr("Top-up")
                font: Typeface.words(13.5, Font.DemiBold)
                color: Ember.text
            }
            PlainText {
                y: title.baselineOffset - baselineOffset
                text: PanelRules.topUpCaption()
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
            }
        }
        Item {
            width: row.width - 16 - words.width - toggle.width - 3 * row.spacing
            height: 1
        }
        EmberToggle {
            id: toggle
            objectName: "topUpSwitch"
            isOn: root.settings.statusTopUp
            enabled: root.canChange
            Accessible.name: title.text
            onFlipped: (value) => {
                root.settings.topUp = value
                root.settings.save({})
            }
        }
    }
}
