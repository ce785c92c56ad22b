import QtQuick
import Tovrin.Bridge

// The capsule button: neutral, prominent (accent fill, wins over destructive)
// or destructive, in two sizes. Space and Return press the focused button;
// Return while no button has the focus runs the window's default action.
Pressable {
    id: root
    property string title
    property bool destructive: false
    property bool prominent: false
    property bool large: false
    property bool defaultAction: false
    property bool showsKey: false
    readonly property bool hovering: hover.hovered
    signal action()

    readonly property color ink: prominent ? Ember.textOnEmber : destructive ? Ember.danger : Ember.text
    implicitWidth: label.implicitWidth + (large ? 40 : 30)
    implicitHeight: large ? 40 : 32

    Shadow {
        visible: root.prominent
        radius: height / 2
        blur: 4
        offsetY: 3
        color: Qt.rgba(Ember.ember3.r, Ember.ember3.g, Ember.ember3.b, 0.35)
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.prominent
               ? (root.hovering ? Qt.rgba(Math.min(1, Ember.ember.r + 0.04), Math.min(1, Ember.ember.g + 0.04),
                                          Math.min(1, Ember.ember.b + 0.04), 1) : Ember.ember)
               : root.destructive ? "transparent" : Ember.well
        border.width: root.prominent ? 0 : 1
        border.color: root.destructive
                      ? Qt.rgba(Ember.stop.r, Ember.stop.g, Ember.stop.b, root.hovering ? 0.7 : 0.45)
                      : (root.hovering ? Ember.text3 : Ember.hair)
    }
    Row {
        id: label
        anchors.centerIn: parent
        spacing: 7
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Typeface.words(root.large ? 14.5 : 13.5, Font.DemiBold)
            color: root.ink
            Accessible.ignored: true // the button reads it
        }
        Symbol {
            visible: root.defaultAction && root.showsKey
            anchors.verticalCenter: parent.verticalCenter
            name: "return"
            size: root.large ? 11 : 10
            color: root.ink
            opacity: 0.5
        }
    }
    ring.shapeRadius: height / 2
    HoverHandler { id: hover }
    onActivated: root.action()
    Shortcut {
        enabled: root.defaultAction && root.enabled && root.visible
        sequences: ["Return", "Enter"]
        autoRepeat: false
        onActivated: root.action()
    }
    Accessible.role: Accessible.Button
    Accessible.name: title
}
