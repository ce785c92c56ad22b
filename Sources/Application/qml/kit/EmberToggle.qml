import QtQuick

// The switch of every on/off setting: a 38 × 22 capsule, the accent gradient
// when on, the track colour with a hairline when off, a white knob. It holds
// no state: `isOn` is the caller's, and a tap or Space asks for the other value.
Pressable {
    id: root
    property bool isOn: false
    signal flipped(bool value)

    implicitWidth: 38
    implicitHeight: 22
    opacity: enabled ? 1 : 0.45

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Ember.track
        border.width: 1
        border.color: Ember.hair
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        gradient: EmberGradient {}
        opacity: root.isOn ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    }
    Item {
        id: knob
        width: 18
        height: 18
        x: (root.width - width) / 2 + (root.isOn ? 8 : -8)
        y: (root.height - height) / 2
        Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
        Shadow {
            radius: 9
            blur: 1.5
            offsetY: 0.5
            color: Qt.rgba(0, 0, 0, 0.35)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "white"
        }
    }
    ring.shapeRadius: height / 2
    returnPresses: false
    onActivated: root.flipped(!root.isOn)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: isOn
    Accessible.onToggleAction: root.flipped(!root.isOn)
}
