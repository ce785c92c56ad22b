import QtQuick
import QtQuick.Controls
import Tovrin.Bridge
import "../kit"

// A capsule with the current choice and a chevron; a click, Space or Return
// opens the menu of all choices, the current one checked (and, from the keys,
// highlighted: arrows move, Return picks, Escape closes). The selection is the
// host's: a pick reports `picked`, also for the value already selected.
Pressable {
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
    function open() {
        let current = -1
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === selection) current = i
        menu.currentIndex = current
        menu.popup(root, 0, root.height + 4)
    }

    ring.shapeRadius: height / 2
    HoverHandler { id: hover }
    onActivated: root.open()

    Menu {
        id: menu
        objectName: "popChoiceMenu"
        padding: 4
        // The choices alone, without the style's scroll indicator: a screen reader
        // counts the menu's items to say where one stands, and ten always fit.
        contentItem: ListView {
            implicitHeight: contentHeight
            model: menu.contentModel
            interactive: false
            currentIndex: menu.currentIndex
        }
        // The focus comes back to the capsule, not to the window at large.
        onClosed: if (root.visible && root.enabled) root.forceActiveFocus(Qt.PopupFocusReason)
        // The menu a reader meets is the popup's own item, its content's parent: named
        // as the capsule, so that a screen reader says which choice it opens on.
        Binding {
            target: menu.contentItem.parent.Accessible
            property: "name"
            value: root.Accessible.name
        }
        background: Rectangle {
            implicitWidth: 120
            radius: 8
            color: Ember.raised
            border.width: 1
            border.color: Ember.hair
        }
        Repeater {
            model: root.options
            MenuItem {
                id: item
                required property var modelData
                readonly property bool selected: modelData.value === root.selection
                objectName: "choice:" + modelData.label
                text: modelData.label
                // The checkmark only at the current choice; the others show their label alone.
                checked: selected
                indicator: null
                leftPadding: 8
                rightPadding: 12
                topPadding: 4
                bottomPadding: 4
                contentItem: Row {
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkmark"
                        size: 11
                        color: Ember.text
                        opacity: item.selected ? 1 : 0
                    }
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: item.text
                        font: Typeface.figures(12.5, Font.Medium)
                        color: Ember.text
                    }
                }
                background: Rectangle {
                    radius: 5
                    color: item.highlighted ? Ember.well : "transparent"
                }
                onTriggered: root.picked(modelData.value)
                Keys.onReturnPressed: item.triggered()
                Keys.onEnterPressed: item.triggered()
                // One of a set, of which one is chosen: a reader says which, and where in the set.
                Accessible.role: Accessible.RadioButton
                // Qt gives a menu item its own role back whenever a reader arrives.
                Accessible.onRoleChanged: Accessible.role = Accessible.RadioButton
                Accessible.name: modelData.label
                // A screen reader picks it as a click does; the menu closes on `triggered`.
                Accessible.onPressAction: item.triggered()
                Accessible.onToggleAction: item.triggered()
                Accessible.checkable: true
                Accessible.checked: selected
            }
        }
    }

    Accessible.role: Accessible.ButtonMenu
    Accessible.description: currentLabel
}
