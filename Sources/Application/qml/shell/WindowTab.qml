import QtQuick
import Tovrin.Bridge
import "../kit"

// One tab of the strip: its title and, on This Mac, the checkup's dot; a
// raised capsule behind it while it is selected. The capsule is its hit area.
Pressable {
    id: tab
    property string section
    property string title
    property bool selected: false
    property string dot: "none" // "none", "todo" or "broken"
    property string dotLabel
    signal chosen()

    objectName: "tab-" + section
    implicitWidth: label.implicitWidth + 32
    implicitHeight: label.implicitHeight + 12

    Shadow {
        visible: tab.selected
        radius: height / 2
        blur: 2
        offsetY: 1
        color: Qt.rgba(Ember.shade.r, Ember.shade.g, Ember.shade.b, Ember.shade.a * 0.35)
    }
    Rectangle {
        anchors.fill: parent
        visible: tab.selected
        radius: height / 2
        color: Ember.raised
        border.width: 1
        border.color: Ember.ring
    }
    Row {
        id: label
        anchors.centerIn: parent
        spacing: 7
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: tab.title
            font: Typeface.words(13.5, Font.DemiBold)
            color: tab.selected ? Ember.text : Ember.text2
            Accessible.ignored: true
        }
        Rectangle {
            objectName: "checkupDot"
            anchors.verticalCenter: parent.verticalCenter
            visible: tab.dot !== "none"
            width: 7
            height: 7
            radius: 3.5
            color: tab.dot === "broken" ? Ember.stop : Ember.pro
            Accessible.role: Accessible.StaticText
            Accessible.name: tab.dotLabel
        }
    }
    ring.shapeRadius: height / 2
    onActivated: tab.chosen()
    Accessible.role: Accessible.PageTab
    Accessible.name: tab.title
    // The dot is said with its tab: "One thing to do".
    Accessible.description: tab.dot !== "none" ? tab.dotLabel : ""
    Accessible.selectable: true
    Accessible.selected: tab.selected
}
