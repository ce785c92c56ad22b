import QtQuick
import Tovrin.Bridge
import "../kit"

// The privacy sentence and the maker's three links.
Item {
    id: root
    property var links: ({})
    signal open(string address)

    readonly property font face: Typeface.words(12.5, Font.Medium)
    implicitHeight: Math.max(sentence.implicitHeight, linkRow.implicitHeight)

    component Link: Pressable {
        id: link
        property string address
        property alias text: words.text
        implicitWidth: words.implicitWidth
        implicitHeight: words.implicitHeight
        PlainText {
            id: words
            font: root.face
            color: Ember.emberText
            Accessible.ignored: true // the link reads it
        }
        ring.shapeRadius: 3
        onActivated: root.open(link.address)
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        Accessible.role: Accessible.Link
        Accessible.name: text
    }

    PlainText {
        id: sentence
        x: 4
        width: Math.min(implicitWidth, root.width - 8 - linkRow.width - 8)
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Tovrin sends nothing: no analytics, no device ID.")
        font: root.face
        color: Ember.text3
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Row {
        id: linkRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        Link { objectName: "website"; text: qsTr("Website"); address: root.links.website || "" }
        Link { objectName: "privacy"; text: qsTr("Privacy"); address: root.links.privacy || "" }
        Link { objectName: "writeToUs"; text: qsTr("Write to us"); address: root.links.mail || "" }
    }
}
