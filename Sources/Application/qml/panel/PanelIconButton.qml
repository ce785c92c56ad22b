import QtQuick
import "../kit"

// A borderless symbol button of the panel's footer, with its tooltip and, when
// given, Ctrl plus `shortcut`.
Pressable {
    id: root
    property string icon
    property string help
    property string shortcut
    readonly property bool hovering: hover.hovered
    signal action()

    implicitWidth: 26
    implicitHeight: 24

    Symbol {
        anchors.centerIn: parent
        name: root.icon
        size: 13
        color: root.hovering ? Ember.text2 : Ember.text3
    }
    ring.shapeRadius: 6
    HoverHandler { id: hover }
    onActivated: root.action()
    Help {
        text: root.help
        control: root
    }
    Shortcut {
        enabled: root.enabled && root.shortcut.length > 0
        sequence: "Ctrl+" + root.shortcut
        onActivated: root.action()
    }
    Accessible.role: Accessible.Button
    Accessible.name: help
}
