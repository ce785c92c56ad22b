import QtQuick
import Tovrin.Bridge
import "../kit"

// One piece of the checkup as a lamp: a circle in the level's colours with the
// piece's symbol, its title and its state word. A tap selects the piece.
Pressable {
    id: root
    property var reading: ({})
    property bool selected: false
    signal action()

    readonly property var look: reading.look || ({})
    readonly property bool hovering: hover.hovered
    function paint(name) {
        if (name === "lampInk") return Qt.rgba(12 / 255, 42 / 255, 27 / 255, 1)
        if (name === "white") return "white"
        return name ? Ember[name] : "transparent"
    }

    implicitHeight: label.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: root.selected || root.hovering ? Ember.well : "transparent"
        border.width: root.selected ? 1 : 0
        border.color: Ember.hair
    }
    Column {
        id: label
        x: 4
        y: 10
        width: parent.width - 8
        spacing: 7
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 50
            height: 50
            Shadow {
                visible: root.look.glow !== ""
                radius: 25
                blur: 3
                offsetY: 3
                color: {
                    const glow = root.paint(root.look.glow)
                    return Qt.rgba(glow.r, glow.g, glow.b, 0.45)
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 25
                color: root.paint(root.look.fill)
                border.width: root.look.ring ? 1 : 0
                border.color: root.look.ring ? root.paint(root.look.ring) : "transparent"
            }
            Symbol {
                anchors.centerIn: parent
                name: root.reading.symbol || ""
                size: 19
                color: root.paint(root.look.symbol)
            }
        }
        PlainText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.reading.title || ""
            font: Typeface.words(12.5, Font.DemiBold)
            color: Ember.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        PlainText {
            objectName: "lampWord"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.reading.word || ""
            font: Typeface.words(11.5, Font.DemiBold)
            color: root.paint(root.look.word)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    ring.shapeRadius: 18
    HoverHandler { id: hover }
    onActivated: root.action()
    Accessible.role: Accessible.PageTab
    Accessible.name: (reading.title || "") + ", " + (reading.word || "")
    Accessible.selectable: true
    Accessible.selected: selected
}
