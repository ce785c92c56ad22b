import QtQuick
import Tovrin.Bridge
import "../kit"

// A battery filled to `fill`, with the range under it. Decoration only.
Column {
    id: root
    property real fill: 0
    property string caption

    topPadding: 4
    spacing: 10
    Accessible.ignored: true

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 3
        Item {
            id: body
            width: 76
            height: 38
            Rectangle {
                anchors.fill: parent
                radius: 9
                color: Ember.track
            }
            Item {
                id: charge
                x: 3.5
                y: 3.5
                height: body.height - 7
                // Never thinner than a sliver, never past the body.
                width: Math.max(9, (body.width - 7) * Math.min(1, Math.max(0, root.fill)))
                Shadow {
                    radius: 6
                    blur: 7
                    color: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.3)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    gradient: EmberGradient {}
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 9
                color: "transparent"
                border.width: 1
                border.color: Ember.hair
            }
        }
        Rectangle {
            anchors.verticalCenter: body.verticalCenter
            width: 3
            height: 12
            radius: 1.5
            color: Ember.hair
        }
    }
    PlainText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.caption
        font: Typeface.figures(14, Font.DemiBold)
        color: Ember.ember
        Accessible.ignored: true
    }
}
