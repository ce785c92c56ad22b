import QtQuick
import Tovrin.Bridge
import "../kit"

// One usage preset as a selectable card: its range large, its name and what
// it suits. "Our pick" marks the recommended preset; the accent marks the
// one the settings hold. Disabled cards keep showing, at half opacity.
// A screen reader meets a radio button: its name, range, whether it is
// picked, and "Our pick" before what it suits.
Pressable {
    id: root
    property var profile: ({})
    property bool selected: false
    signal chosen()

    readonly property bool hovering: hover.hovered
    implicitHeight: column.implicitHeight + 26
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: root.selected ? Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.12) : Ember.card
        border.width: root.selected ? 1.5 : 1
        border.color: root.selected ? Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.7)
                      : root.hovering ? Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.35) : Ember.hair
    }
    Column {
        id: column
        x: 13
        y: 13
        width: parent.width - 26
        spacing: 5
        Item {
            width: parent.width
            height: Math.max(symbol.height, tag.height) + 3
            Symbol {
                id: symbol
                name: root.profile.icon || ""
                size: 13
                color: root.selected ? Ember.ember : Ember.text3
            }
            Rectangle {
                id: tag
                visible: root.profile.recommended === true
                anchors.right: parent.right
                width: tagText.implicitWidth + 12
                height: tagText.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(Ember.mint.r, Ember.mint.g, Ember.mint.b, 0.14)
                PlainText {
                    id: tagText
                    anchors.centerIn: parent
                    text: qsTr("Our pick")
                    font: Typeface.system(9, Font.DemiBold)
                    color: Ember.mint
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        PlainText {
            width: parent.width
            text: root.profile.range || ""
            font: Typeface.figures(24, Font.DemiBold)
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: font.pointSize * 0.75
            elide: Text.ElideRight
            color: root.selected ? Ember.ember : Ember.text
        }
        PlainText {
            width: parent.width
            text: root.profile.title || ""
            font: Typeface.system(12.5, Font.Medium)
            color: Ember.text
            wrapMode: Text.Wrap
        }
        PlainText {
            width: parent.width
            text: root.profile.detail || ""
            font: Typeface.system(11, Font.Normal)
            lineSpacing: 1.5
            color: Ember.text3
            wrapMode: Text.Wrap
        }
    }
    ring.shapeRadius: 14
    HoverHandler { id: hover }
    onActivated: root.chosen()
    // One choice of three, as a radio button: a reader says whether it is the picked one.
    Accessible.role: Accessible.RadioButton
    Accessible.name: (profile.title || "") + ", " + (profile.range || "")
    Accessible.description: profile.recommended === true ? tagText.text + ". " + (profile.detail || "")
                                                         : profile.detail || ""
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onToggleAction: root.activated()
}
