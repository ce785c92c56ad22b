import QtQuick
import "../kit"

// The bar across the top of the onboarding: a hairline, and the accent over
// the share of the steps reached. Read as "Step 2 of 4"; silent without a step.
Item {
    id: root
    property var fraction: null // null: no share filled
    property var step: null
    property string name

    implicitHeight: 3
    readonly property real share: fraction === null || fraction === undefined || !(fraction > 0) ? 0
                                  : Math.min(1, fraction)

    Rectangle {
        anchors.fill: parent
        color: Ember.hair
    }
    Rectangle {
        objectName: "railFill"
        visible: root.fraction !== null && root.fraction !== undefined
        height: parent.height
        width: parent.width * root.share
        gradient: EmberGradient {}
        Behavior on width { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
    }
    Accessible.role: Accessible.ProgressBar
    Accessible.name: name
    Accessible.ignored: step === null || step === undefined
}
