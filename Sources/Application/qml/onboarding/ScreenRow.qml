import QtQuick
import Tovrin.Bridge
import "../kit"

// One row of a screen's body as the model describes it, `gap` below the
// row before it. Texts from outside (messages, errors, reasons) are plain text.
Item {
    id: root
    property var row: ({})
    property var model: null

    implicitHeight: (row.gap || 0) + (loader.item ? loader.item.implicitHeight : 0)

    Loader {
        id: loader
        y: root.row.gap || 0
        width: root.width
        sourceComponent: {
            switch (root.row.kind) {
            case "bullet": return bullet
            case "footnote": return footnote
            case "waiting": return waiting
            case "command": return command
            case "profiles": return profiles
            case "login": return login
            default: return message
            }
        }
    }

    Component {
        id: bullet
        Bullet {
            icon: root.row.icon
            markup: root.row.text
            spoken: root.row.spoken
            color: root.row.tone === "mint" ? Ember.mint : Ember.ember
        }
    }
    Component {
        id: footnote
        Footnote { text: root.row.text }
    }
    Component {
        id: waiting
        Waiting { text: root.row.text }
    }
    Component {
        id: message
        // The service's error line, the failure messages, the probe's reason.
        PlainText {
            objectName: root.row.kind
            readonly property var look: ({
                "error": [12.5, 2, Ember.danger],
                "installMessage": [13, 2, Ember.danger],
                "probeMessage": [14, 2.5, Ember.danger],
                "reason": [14, 2.5, Ember.text2]
            })[root.row.kind] || [14, 2.5, Ember.text2]
            text: root.row.text
            font: Typeface.system(look[0], Font.Normal)
            lineSpacing: look[1]
            color: look[2]
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Component {
        id: command
        CommandBlock {
            command: root.row.text
            copied: root.model ? root.model.copied : false
            onCopy: if (root.model) root.model.copyCommand()
        }
    }
    Component {
        id: profiles
        Row {
            spacing: 12
            Repeater {
                model: root.model ? root.model.profiles : []
                ProfileCard {
                    objectName: "profileCard" + modelData.id
                    width: (root.width - 24) / 3
                    profile: modelData
                    selected: modelData.selected
                    enabled: root.model ? root.model.profilesEnabled : false
                    onChosen: root.model.apply(modelData.id)
                }
            }
        }
    }
    Component {
        id: login
        ToggleRow {
            icon: "power"
            label: qsTr("Launch Tovrin at login")
            help: root.model ? root.model.loginHelp : ""
            EmberToggle {
                objectName: "loginSwitch"
                isOn: root.model && root.model.loginItem ? root.model.loginItem.enabled : false
                onFlipped: value => root.model.loginItem.set(value)
                Accessible.name: qsTr("Launch Tovrin at login")
                Accessible.description: root.model ? root.model.loginHelp : ""
            }
        }
    }
}
