import QtQuick
import Tovrin.Bridge
import "../kit"

// The limit slider of the limit card: the scale from 20 to 100 %, the knob at
// the limit, the warm fill up to where topping up starts, the resting band up
// to the knob, hatching over 80 … 100 %. Press or drag to set the limit
// (`moved` on every movement); `ended` reports the change once. Not
// `changeable`, it is drawn the same and ignores changes; its host dims it.
Column {
    id: bar
    property real limit: 80
    property int rest: 5
    property bool changeable: true
    property bool dragging: false
    readonly property bool hovering: hover.hovered
    signal moved(int limit)
    signal ended()

    spacing: 4

    function step(by) {
        if (!changeable) return
        moved(SettingsRules.barStepped(limit, by))
        ended()
    }
    // A value set by a screen reader, taken as a step is.
    function setTo(value) {
        if (!changeable) return
        moved(SettingsRules.barStepped(value, 0))
        ended()
    }

    Item {
        id: area
        objectName: "restingBarArea"
        width: bar.width
        height: 32
        readonly property var geometry: SettingsRules.restingBar(width, bar.limit, bar.rest)

        Canvas {
            id: track
            x: 5
            width: area.geometry.inner
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            renderStrategy: Canvas.Immediate
            // Repainted only when a figure or the appearance really changes.
            readonly property real fill: area.geometry.fillWidth
            readonly property real bandStart: area.geometry.bandStart
            readonly property real bandWidth: area.geometry.bandWidth
            onFillChanged: requestPaint()
            onBandStartChanged: requestPaint()
            onBandWidthChanged: requestPaint()
            onWidthChanged: requestPaint()
            Connections {
                target: Ember
                function onDarkChanged() { track.requestPaint() }
            }
            onPaint: {
                const ctx = getContext("2d")
                const w = width, h = height
                ctx.reset()
                if (w <= 0) return
                ctx.beginPath()
                ctx.roundedRect(0, 0, w, h, h / 2, h / 2)
                ctx.clip()
                ctx.fillStyle = Ember.track
                ctx.fillRect(0, 0, w, h)
                // From the 80 % mark: 45° lines rising to the right, every 5.
                ctx.save()
                const x0 = area.geometry.hatchX
                ctx.beginPath()
                ctx.rect(x0, 0, Math.max(w - x0, 0), h)
                ctx.clip()
                ctx.beginPath()
                for (let x = x0 - h; x < w; x += 5) {
                    ctx.moveTo(x, h)
                    ctx.lineTo(x + h, 0)
                }
                ctx.strokeStyle = Ember.zone
                ctx.lineWidth = 2
                ctx.stroke()
                ctx.restore()
                if (fill > 0) {
                    const gradient = ctx.createLinearGradient(0, 0, fill, 0)
                    gradient.addColorStop(0, Ember.gradientStart)
                    gradient.addColorStop(1, Ember.gradientEnd)
                    ctx.fillStyle = gradient
                    ctx.fillRect(0, 0, fill, h)
                }
                if (bandWidth > 0) {
                    ctx.fillStyle = Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.35)
                    ctx.fillRect(bandStart, 0, bandWidth, h)
                }
            }
        }
        Item {
            id: knob
            objectName: "restingBarKnob"
            x: area.geometry.knobX
            width: 10
            height: 32
            // Grows while dragged (eased), and a little under the pointer (at once).
            property real dragScale: bar.dragging ? 1.08 : 1
            Behavior on dragScale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
            scale: Math.max(dragScale, bar.hovering ? 1.04 : 1)
            Shadow {
                radius: 5
                blur: 2.5
                offsetY: 1
                color: Qt.rgba(Ember.shade.r, Ember.shade.g, Ember.shade.b, Ember.shade.a * 0.35)
            }
            // The outline is stroked on the edge, half outside the 10 × 32 body.
            Rectangle {
                x: -1
                y: -1
                width: parent.width + 2
                height: parent.height + 2
                radius: 6
                color: Ember.text
                border.width: 2
                border.color: Ember.screen
            }
            FocusRing {
                control: slider
                shapeRadius: 6
            }
        }
        HoverHandler { id: hover }
        MouseArea {
            anchors.fill: parent
            function follow(x) {
                if (!bar.changeable) return
                slider.forceActiveFocus(Qt.MouseFocusReason)
                const limit = SettingsRules.barLimitAt(x, width)
                if (limit < 0) return
                bar.dragging = true
                bar.moved(limit)
            }
            function end() {
                bar.dragging = false
                if (bar.changeable) bar.ended()
            }
            onPressed: (mouse) => follow(mouse.x)
            onPositionChanged: (mouse) => follow(mouse.x)
            onReleased: end()
            onCanceled: end()
        }
        Help {
            text: qsTr("macOS: 80 to 100%, in steps of 5")
            control: slider
        }

        // The slider a screen reader and the keys meet: disabled while the bar
        // takes no changes, so that it says so, though the area still follows the pointer.
        LimitSlider {
            id: slider
            objectName: "restingBarSlider"
            anchors.fill: parent
            enabled: bar.changeable
            value: bar.limit
            onStepAsked: (by) => bar.step(by)
            onValueAsked: (value) => bar.setTo(value)
            Accessible.name: qsTr("Charge limit")
        }
    }
    // The ends of the scale and the "rest" marker under the band's middle;
    // a screen reader has the slider's value instead, so none of them is read.
    Item {
        id: labels
        x: 5
        width: bar.width - 10
        height: 14
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: "20"
            font: Typeface.figures(10.5, Font.DemiBold)
            color: Ember.text3
            Accessible.ignored: true
        }
        PlainText {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "100"
            font: Typeface.figures(10.5, Font.DemiBold)
            color: Ember.text3
            Accessible.ignored: true
        }
        PlainText {
            objectName: "restMarker"
            x: SettingsRules.markerX(labels.width, bar.limit, bar.rest) - implicitWidth / 2
            y: 7 - implicitHeight / 2
            text: qsTr("rest", "bar.rest")
            font: Typeface.words(10.5, Font.Bold)
            color: Ember.emberText
            Accessible.ignored: true
        }
    }
}
