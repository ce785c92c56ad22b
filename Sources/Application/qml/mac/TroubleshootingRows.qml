import QtQuick
import Tovrin.Bridge
import "../kit"

// The facts a support request needs, the report to copy, the counter's reset
// and the removal of the charge service.
Column {
    id: root
    property var facts: ({})
    property var machine: ({})
    signal copyReport()
    signal resetCounter()
    signal remove()
    signal askToErase()

    width: parent ? parent.width : implicitWidth

    component Fact: InfoRow {
        property bool technical: false
        valueColor: technical ? Ember.text3 : Ember.text2
        mono: technical
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ": " + reading
    }
    component Divider: RowDivider { width: root.width }
    // A row's button is said with the row's title and help: "Reset" alone says
    // nothing of what it resets.
    function about(row) {
        return row.help.length > 0 ? row.label + ". " + row.help : row.label
    }

    Fact { label: qsTr("Mac"); reading: root.facts.mac || "" }
    Divider {}
    Fact { label: qsTr("macOS"); reading: root.machine.macOSVersion || "" }
    Divider {}
    Fact { label: qsTr("Tovrin"); reading: root.facts.tovrin || "" }
    Divider {}
    Fact { objectName: "daemonDetail"; label: qsTr("Charge service"); reading: root.facts.daemon || ""; technical: true }
    Divider {}
    Fact { label: qsTr("Charge mechanism"); reading: root.facts.mechanism || ""; technical: true }
    Divider {}
    Fact { label: qsTr("SMC keys found"); reading: root.facts.keys || ""; technical: true }
    Divider {}
    Fact { label: qsTr("Forced discharge"); reading: root.facts.discharge || "" }
    Divider {}
    Fact { objectName: "historyOnDisk"; label: qsTr("History on disk"); reading: root.facts.history || "" }
    Divider {}
    SettingsRow {
        id: reportRow
        label: qsTr("Diagnostic report")
        help: root.facts.reportHelp || ""
        EmberButton {
            objectName: "copyReport"
            title: root.facts.reportButton || ""
            showsKey: true
            onAction: root.copyReport()
            Accessible.description: root.about(reportRow)
        }
    }
    Divider {}
    SettingsRow {
        id: resetRow
        label: qsTr("Reset the counter")
        help: qsTr("The protected-time counter goes back to zero. Your history isn’t touched.")
        EmberButton {
            objectName: "resetCounter"
            title: qsTr("Reset")
            destructive: true
            showsKey: true
            onAction: root.resetCounter()
            Accessible.description: root.about(resetRow)
        }
    }
    Divider { visible: root.facts.removal === true }
    SettingsRow {
        id: removalRow
        objectName: "removalRow"
        visible: root.facts.removal === true
        label: qsTr("Remove Tovrin from this Mac")
        help: qsTr("Charging goes back to macOS straight away.")
        Row {
            spacing: 8
            EmberButton {
                objectName: "remove"
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("Remove")
                destructive: true
                showsKey: true
                onAction: root.remove()
                Accessible.description: root.about(removalRow)
            }
            EmberButton {
                objectName: "removeAndErase"
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("Remove and erase data")
                destructive: true
                showsKey: true
                onAction: root.askToErase()
                Accessible.description: root.about(removalRow)
            }
        }
    }
}
