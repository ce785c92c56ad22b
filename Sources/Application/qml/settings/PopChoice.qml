import QtQuick
import QtQuick.Controls
import Tovrin.Bridge
import "../kit"

// A capsule with the current choice and a chevron; a click opens the menu of
// all choices, the current one checked. The selection is the host's: a pick
// reports `picked`, also for the value already selected.
Item {
    id: root
    property var options: [] // [{ value, label }]
    property var selection
    signal picked(var value)

    readonly property string currentLabel: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === selection) return options[i].label
        return ""
    }

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 8
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Ember.well
        border.width: 1
        border.color: hover.hovered ? Ember.text3 : Ember.hair
    }
    Row {
        id: row
        x: 11
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.currentLabel
            font: Typeface.figures(12.5, Font.DemiBold)
            color: Ember.text
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 9
            color: Ember.text3
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: menu.popup(root, 0, root.height + 4) }

    Menu {
        id: menu
        objectName: "popChoiceMenu"
        Repeater {
            model: root.options
            MenuItem {
                id: item
                required property var modelData
                readonly property bool selected: modelData.value === root.selection
                objectName: "choice:" + modelData.label
                text: modelData.label
                checkable: true
                checked: selected
                onTriggered: root.picked(modelData.value)
                Accessible.name: modelData.label
            }
        }
    }

    Accessible.role: Accessible.ButtonMenu
    Accessible.description: currentLabel
    Accessible.onPressAction: if (root.enabled) menu.popup(root, 0, root.height + 4)
}
