import QtQuick
import Tovrin.Bridge
import "../kit"

// Every choice at once, the advised one marked by a leaf, a raised pill under
// the selected one that slides to a newly selected segment (and jumps when
// motion is to be reduced). The selection is the host's: a click reports
// `picked`, also on the segment already selected; none selects no segment.
// The keyboard meets it once, on the selected segment (the first while none
// is); an arrow picks the next one, as a click on it does.
Item {
    id: root
    property var options: [] // [{ value, label, recommended, help }]
    property var selection
    // The desktop's wish, followed from the start so that a first click already knows it.
    readonly property bool reduceMotion: Motion.reduced
    signal picked(var value)

    readonly property int selectedIndex: {
        if (selection === undefined || selection === null) return -1
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === selection) return i
        return -1
    }
    // `count` makes the binding wait for the segments to exist.
    readonly property Item selectedSegment: selectedIndex >= 0 && selectedIndex < segments.count
                                            ? segments.itemAt(selectedIndex) : null

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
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
    Item {
        id: pill
        objectName: "selectionPill"
        visible: root.selectedSegment !== null
        x: root.selectedSegment ? 3 + root.selectedSegment.x : 0
        y: 3
        width: root.selectedSegment ? root.selectedSegment.width : 0
        height: row.height
        property bool slides: false
        Behavior on x {
            enabled: pill.slides
            NumberAnimation { duration: 340; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }
        Behavior on width {
            enabled: pill.slides
            NumberAnimation { duration: 340; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }
        Shadow {
            radius: height / 2
            blur: 1.5
            offsetY: 1
            color: Qt.rgba(Ember.shade.r, Ember.shade.g, Ember.shade.b, Ember.shade.a * 0.35)
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Ember.raised
            border.width: 1
            border.color: Ember.ring
        }
    }
    Row {
        id: row
        x: 3
        y: 3
        spacing: 2
        Repeater {
            id: segments
            // By count, so new labels (the resting range's follow the limit
            // through a drag) rebind the segments instead of rebuilding them.
            model: root.options.length
            Segment {
                id: segment
                readonly property var modelData: root.options[index]
                siblings: segments
                selectedIndex: root.selectedIndex
                label: modelData.label
                objectName: "segment:" + modelData.value
                implicitWidth: content.implicitWidth + 22
                implicitHeight: content.implicitHeight + 10
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 4
                    Symbol {
                        visible: segment.modelData.recommended === true
                        anchors.verticalCenter: parent.verticalCenter
                        name: "leaf"
                        size: 9.5
                        color: Ember.mintText
                    }
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        font: Typeface.figures(12.5, Font.DemiBold)
                        color: segment.selected ? Ember.text : Ember.text2
                    }
                }
                Help {
                    text: SettingsRules.segmentHelp(segment.modelData.help, segment.modelData.recommended === true)
                    control: segment
                }
                onActivated: root.choose(segment.modelData.value)
            }
        }
    }

    // The host's change lands while `slides` holds, so the pill moves with it.
    function choose(value) {
        pill.slides = !reduceMotion
        picked(value)
        pill.slides = false
    }
}
