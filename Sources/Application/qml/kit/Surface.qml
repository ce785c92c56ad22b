import QtQuick

// A rounded card surface: the fill behind the content, a 1 pt ring over it,
// and a soft shadow around the whole. Sizes to its first child.
Item {
    id: root
    property real radius: 20
    property color fill: Ember.screen
    default property alias content: body.data

    implicitWidth: body.children.length > 0 ? body.children[0].implicitWidth : 0
    implicitHeight: body.children.length > 0 ? body.children[0].implicitHeight : 0

    Shadow {
        radius: root.radius
        blur: 10
        offsetY: 6
        color: Qt.rgba(Ember.shade.r, Ember.shade.g, Ember.shade.b, Ember.shade.a * 0.18)
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.fill
    }
    Item {
        id: body
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: Ember.ring
    }
}
