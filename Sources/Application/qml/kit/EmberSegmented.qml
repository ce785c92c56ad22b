import QtQuick
import Tovrin.Bridge

// A capsule of segments that picks one value. The selection is the caller's:
// a click reports `picked` (also on the segment already selected).
Item {
    id: root
    property var options: [] // [{ value, label }]
    property var selection
    signal picked(var value)

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: segments.implicitHeight + 6
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Ember.well
        border.width: 1
        border.color: Ember.hair
    }
    Row {
        id: segments
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: root.options
            Item {
                id: segment
                required property var modelData
                readonly property bool selected: root.selection === modelData.value
                objectName: "segment:" + modelData.value
                implicitWidth: text.implicitWidth + 24
                implicitHeight: text.implicitHeight + 10
                Shadow {
                    visible: segment.selected
                    radius: height / 2
                    blur: 1.5
                    offsetY: 1
                    color: Qt.rgba(Ember.shade.r, Ember.shade.g, Ember.shade.b, Ember.shade.a * 0.35)
                }
                Rectangle {
                    visible: segment.selected
                    anchors.fill: parent
                    radius: height / 2
                    color: Ember.raised
                    border.width: 1
                    border.color: Ember.ring
                }
                PlainText {
                    id: text
                    anchors.centerIn: parent
                    text: segment.modelData.label
                    font: Typeface.words(13, Font.DemiBold)
                    color: segment.selected ? Ember.text : Ember.text2
                }
                TapHandler { onTapped: root.picked(segment.modelData.value) }
                Accessible.role: Accessible.RadioButton
                Accessible.name: segment.modelData.label
                Accessible.checked: segment.selected
                Accessible.selectable: true
                Accessible.selected: segment.selected
                Accessible.onPressAction: root.picked(segment.modelData.value)
                Accessible.onToggleAction: root.picked(segment.modelData.value)
            }
        }
    }
}
