import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// A row that leads to another page: title, detail and a chevron; shaded
// while the pointer is over it.
Pressable {
    id: root
    property string title
    property string detail
    readonly property bool hovering: hover.hovered
    signal action()

    implicitHeight: Math.max(titleText.implicitHeight, detailText.implicitHeight) + 28
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: detail

    Rectangle {
        anchors.fill: parent
        color: root.hovering ? Ember.zone : "transparent"
    }
    PlainText {
        id: titleText
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(implicitWidth, 130)
        text: root.title
        font: Typeface.words(14.5, Font.DemiBold)
        color: Ember.text
        Accessible.ignored: true // the row's name
    }
    PlainText {
        id: detailText
        x: titleText.x + titleText.width + 14
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width - x - 18 - chevron.width - 8)
        text: root.detail
        font: Typeface.words(13.5, Font.Normal)
        color: Ember.text2
        elide: Text.ElideRight
        Accessible.ignored: true // the row's description
    }
    Symbol {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 11
        color: Ember.text3
    }
    ring.anchors.margins: 2
    ring.shapeRadius: 4
    HoverHandler { id: hover }
    onActivated: root.action()
}
