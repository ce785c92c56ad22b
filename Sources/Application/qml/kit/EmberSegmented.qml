import QtQuick
import Tovrin.Bridge

// A capsule of segments that picks one value. The selection is the caller's:
// a click reports `picked` (also on the segment already selected). The
// keyboard meets it once, on the selected segment; an arrow picks the next one.
Item {
    id: root
    property var options: [] // [{ value, label }]
    property var selection
    signal picked(var value)

    readonly property int selectedIndex: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === selection) return i
        return -1
    }
    implicitWidth: segments.implicitWidth + 6
    implicitHeight: segments.implicitHeight + 6
    opacity: enabled ? 1 : 0.5
    // The segments' group, named by its host after its label.
    Accessible.role: Accessible.Grouping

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
            id: segmentItems
            model: root.options
            Segment {
                id: segment
                required property var modelData
                siblings: segmentItems
                selectedIndex: root.selectedIndex
                label: modelData.label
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
                onActivated: root.picked(segment.modelData.value)
            }
        }
    }
}
