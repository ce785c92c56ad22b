import QtQuick
import "qrc:/kit"
import "qrc:/arrival"

// The charge-arrival panel held at one moment of its run, over the top of a
// screen: for the pill, the top edge; for the notch, a 32 pt menu bar with the
// notch ending 10 pt inside the panel's left edge.
Item {
    id: root
    property bool dark: false
    property string fixture

    readonly property var moments: ({
        "pill":          { notch: false, label: "64% → 80%", open: 1, glow: 1 },
        "pill-charge":   { notch: false, label: "64%", open: 1, glow: 0 },
        "pill-bolt":     { notch: false, label: null, open: 1, glow: 0.5 },
        "pill-opening":  { notch: false, label: "64% → 80%", open: 0.4, glow: 0 },
        "notch":         { notch: true, label: "64% → 80%", open: 1, glow: 1 },
        "notch-charge":  { notch: true, label: "64%", open: 1, glow: 0 },
        "notch-opening": { notch: true, label: "64% → 80%", open: 0.35, glow: 0 },
    })
    readonly property var moment: moments[fixture]
    readonly property real menuBar: 32
    readonly property real margin: 40

    implicitWidth: 260 + 2 * margin + (moment.notch ? 60 : 0)
    implicitHeight: 86 + margin
    Binding { target: Ember; property: "dark"; value: root.dark }

    Rectangle {
        anchors.fill: parent
        color: Ember.bg
    }
    Rectangle {
        visible: root.moment.notch
        width: parent.width
        height: root.menuBar
        color: Ember.screen
    }
    NotchArrivalView {
        x: root.margin
        y: root.moment.notch ? 0 : 4
        width: root.moment.notch ? 320 : 260
        height: root.moment.notch ? root.menuBar + 44 : 86
        hasNotch: root.moment.notch
        notchHeight: root.moment.notch ? root.menuBar : 0
        label: root.moment.label
        autoRun: false
        openness: root.moment.open
        glowLevel: root.moment.glow
    }
    // Over the panel: the notch has no pixels, so what the panel draws there is never seen.
    Rectangle {
        visible: root.moment.notch
        x: root.margin - 110
        width: 120
        height: root.menuBar
        radius: 8
        color: "black"
    }
}
