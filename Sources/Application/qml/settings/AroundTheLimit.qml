import QtQuick
import Tovrin.Bridge
import "../kit"

// The four cards around the limit, two by two: forced discharge, the heat
// pause, the MagSafe light and the end of a top-up. A feature this Mac lacks
// reads "Not on this Mac"; its stored value stays as it was.
Item {
    id: grid
    property var settings: null
    property var battery: null
    property var lock: null

    readonly property bool canChange: (settings ? settings.canReachService : false) && !(lock ? lock.active : false)
    readonly property bool dischargeSupported: settings ? settings.dischargeSupported : true
    readonly property bool ledSupported: settings ? settings.ledSupported : true
    readonly property real cellWidth: (width - 10) / 2
    readonly property real firstRow: Math.max(discharge.implicitHeight, thermal.implicitHeight)
    readonly property real secondRow: Math.max(led.implicitHeight, topUp.implicitHeight)

    function write(property, value) {
        settings[property] = value
        settings.save({})
    }

    implicitHeight: firstRow + 10 + secondRow

    SettingCard {
        id: discharge
        objectName: "dischargeCard"
        width: grid.cellWidth
        height: grid.firstRow
        icon: "arrow.down.circle"
        title: qsTr("Auto discharge")
        help: SettingsRules.dischargeHelp(grid.dischargeSupported)
        detailText: SettingsRules.dischargeDetail(grid.dischargeSupported)
        trailing: EmberToggle {
            objectName: "dischargeSwitch"
            isOn: grid.settings !== null && grid.settings.discharge && grid.dischargeSupported
            enabled: grid.canChange && grid.dischargeSupported
            onFlipped: (on) => grid.write("discharge", on)
            Accessible.name: discharge.title
        }
    }
    SettingCard {
        id: thermal
        objectName: "thermalCard"
        x: grid.cellWidth + 10
        width: grid.cellWidth
        height: grid.firstRow
        readonly property bool on: grid.settings ? grid.settings.thermal : false
        icon: "thermometer.medium"
        title: qsTr("Overheating")
        help: grid.settings ? SettingsRules.thermalHelp(grid.battery ? grid.battery.temperatureCelsius : null,
                                                        grid.settings.statusTemp) : ""
        detailText: on ? "" : qsTr("Never pauses for heat")
        trailing: EmberToggle {
            objectName: "thermalSwitch"
            isOn: thermal.on
            enabled: grid.canChange
            onFlipped: (on) => grid.write("thermal", on)
            Accessible.name: thermal.title
        }
        Row {
            visible: thermal.on
            spacing: 8
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Pause at")
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
            }
            AdviceSegmented {
                objectName: "pauseChoice"
                anchors.verticalCenter: parent.verticalCenter
                options: SettingsRules.pauseOptions()
                selection: SettingsRules.pauseSelection(grid.settings ? grid.settings.thermalLimit : 40)
                enabled: grid.canChange
                onPicked: (value) => grid.write("thermalLimit", value)
                Accessible.name: qsTr("Pause at")
            }
        }
    }
    SettingCard {
        id: led
        objectName: "ledCard"
        y: grid.firstRow + 10
        width: grid.cellWidth
        height: grid.secondRow
        readonly property var lightState: SettingsRules.lightDetail(grid.ledSupported,
                                                                 grid.settings ? grid.settings.led : false)
        icon: "lightbulb"
        title: qsTr("MagSafe light")
        help: SettingsRules.lightHelp(grid.ledSupported)
        detailText: lightState.kind === "blink" ? "" : lightState.text
        trailing: EmberToggle {
            objectName: "ledSwitch"
            isOn: grid.settings !== null && grid.settings.led && grid.ledSupported
            enabled: grid.canChange && grid.ledSupported
            onFlipped: (on) => grid.write("led", on)
            Accessible.name: led.title
        }
        Row {
            visible: led.lightState.kind === "blink"
            spacing: 6
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: led.lightState.text
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: "·"
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
                Accessible.ignored: true
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("blink", "led.blink")
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
            }
            PopChoice {
                objectName: "blinkChoice"
                anchors.verticalCenter: parent.verticalCenter
                options: SettingsRules.blinkOptions()
                selection: SettingsRules.blinkSelection(grid.settings ? grid.settings.blinkSeconds : 2)
                enabled: grid.canChange
                onPicked: (value) => grid.write("blinkSeconds", value)
                Accessible.name: qsTr("Blink speed")
            }
        }
    }
    SettingCard {
        id: topUp
        objectName: "topUpCard"
        x: grid.cellWidth + 10
        y: grid.firstRow + 10
        width: grid.cellWidth
        height: grid.secondRow
        icon: "bolt.circle"
        title: qsTr("End of Top-up")
        help: SettingsRules.topUpHelp()
        control: topUpChoice
        AdviceSegmented {
            id: topUpChoice
            objectName: "topUpChoice"
            options: SettingsRules.topUpOptions()
            selection: SettingsRules.topUpSelection(grid.settings ? grid.settings.topUpHours : 0)
            enabled: grid.canChange
            onPicked: (value) => grid.write("topUpHours", value)
            Accessible.name: topUp.title
        }
    }
}
