import QtQuick
import Tovrin.Bridge
import "../kit"
import "../onboarding"

// The controls under a piece's explanation: the piece's switch where it has
// one, its buttons, and for a hand-installed service that could not be
// replaced by itself, the Terminal line to copy.
Column {
    id: root
    property var detail: ({})
    property var settings: null
    property var loginItem: null
    property var updates: null
    property string command
    property bool commandCopied: false
    signal run(string action)
    signal copyCommand()

    readonly property string piece: detail.piece || ""
    spacing: 10
    topPadding: piece === "service" ? 2 : 0

    CommandBlock {
        objectName: "migrationCommand"
        visible: root.detail.showsCommand === true
        width: Math.min(root.width, 640)
        command: root.command
        copied: root.commandCopied
        onCopy: root.copyCommand()
    }
    Row {
        spacing: 10
        EmberToggle {
            objectName: "pieceSwitch"
            visible: ["login", "led", "history", "updates"].indexOf(root.piece) >= 0
            anchors.verticalCenter: parent.verticalCenter
            isOn: root.piece === "login" ? (root.loginItem ? root.loginItem.status === "enabled" : false)
                : root.piece === "led" ? (root.settings ? root.settings.led : false)
                : root.piece === "history" ? (root.settings ? root.settings.history : false)
                : root.piece === "updates" ? (root.updates ? root.updates.automatic : false) : false
            enabled: root.piece === "led" ? root.detail.ledEnabled === true
                   : root.piece === "history" ? root.detail.historyEnabled === true : true
            Accessible.name: root.detail.title || ""
            onFlipped: (value) => {
                if (root.piece === "login" && root.loginItem) root.loginItem.set(value)
                else if (root.piece === "led" && root.settings) { root.settings.led = value; root.settings.save({}) }
                else if (root.piece === "history" && root.settings) { root.settings.history = value; root.settings.save({}) }
                else if (root.piece === "updates" && root.updates) root.updates.automatic = value
            }
        }
        // Made again only when their number changes: the page's facts change
        // as a button acts ("Check now" becomes "Checking…"), and the button
        // keeps the keys through it, for when a window it opened gives them back.
        Repeater {
            model: (root.detail.buttons || []).length
            EmberButton {
                required property int index
                readonly property var button: root.detail.buttons[index] || ({})
                objectName: "detailButton-" + button.action
                anchors.verticalCenter: parent.verticalCenter
                title: button.title || ""
                showsKey: true
                onAction: root.run(button.action)
            }
        }
    }
}
