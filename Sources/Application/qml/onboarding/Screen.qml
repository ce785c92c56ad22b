import QtQuick
import Tovrin.Bridge
import "../kit"

// One onboarding screen: the title, the lede when there is one, the body
// below, and the art at the right.
Item {
    id: root
    property string title
    property string lede
    default property alias main: body.data
    property alias art: artHolder.data

    implicitHeight: Math.max(column.implicitHeight, artHolder.childrenRect.height)

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: artHolder.left
        anchors.rightMargin: artHolder.childrenRect.width > 0 ? 30 : 0
        PlainText {
            objectName: "screenTitle"
            width: parent.width
            text: root.title
            font: Typeface.system(28, Font.DemiBold)
            color: Ember.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item {
            visible: root.lede.length > 0
            width: parent.width
            height: visible ? ledeText.implicitHeight + 12 : 0
            PlainText {
                id: ledeText
                objectName: "screenLede"
                y: 12
                width: parent.width
                text: root.lede
                font: Typeface.system(14, Font.Normal)
                lineSpacing: 3
                color: Ember.text2
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Item {
            width: parent.width
            height: body.childrenRect.height + 28
            Item {
                id: body
                y: 28
                width: parent.width
                height: childrenRect.height
            }
        }
    }
    Item {
        id: artHolder
        anchors.right: parent.right
        anchors.top: parent.top
        width: childrenRect.width
        height: childrenRect.height
    }
}
