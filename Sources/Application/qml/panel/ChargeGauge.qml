import QtQuick
import Tovrin.Bridge
import "../kit"

// The limit control: the charge as a warm fill, the limit as an upright knob,
// a hatched band over 80 … 100 %. Press or drag anywhere on the bar; the
// limit follows the pointer (`moved`) and `ended` reports the change once.
Column {
    id: gauge
    property int charge: 0
    property real limit: 80
    property bool dragging: false
    signal moved(int limit)
    signal ended()

    spacing: 4
    opacity: enabled ? 1 : 0.5

    function step(by) {
        if (!enabled) return
        moved(PanelRules.stepped(limit, by))
        ended()
    }
    // A value set by a screen reader, taken as a step is.
    function setTo(value) {
        if (!enabled) return
        moved(PanelRules.stepped(value, 0))
        ended()
    }

    LimitSlider {
        id: area
        objectName: "gaugeArea"
        width: gauge.width
        height: 30
        readonly property var bar: PanelRules.gauge(width, gauge.charge, gauge.limit)

        Canvas {
            id: bar
            width: parent.width
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            renderStrategy: Canvas.Immediate
            // Repainted only when a figure or the appearance really changes.
            readonly property real fill: area.bar.fill
            readonly property real overStart: area.bar.overStart
            readonly property real overWidth: area.bar.overWidth
            onFillChanged: requestPaint()
            onOverStartChanged: requestPaint()
            onOverWidthChanged: requestPaint()
            onWidthChanged: requestPaint()
            Connections {
                target: Ember
                function onDarkChanged() { bar.requestPaint() }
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
                // The 80 … 100 % band: 45° lines rising to the right, every 6.
                ctx.save()
                const bandX = w * 0.8, bandW = w * 0.2
                ctx.beginPath()
                ctx.rect(bandX, 0, bandW, h)
                ctx.clip()
                ctx.beginPath()
                for (let x = -h; x < bandW; x += 6) {
                    ctx.moveTo(bandX + x, h)
                    ctx.lineTo(bandX + x + h, 0)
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
                if (overWidth > 0) {
                    ctx.fillStyle = Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.4)
                    ctx.fillRect(overStart, 0, overWidth, h)
                }
            }
        }
        Item {
            id: knob
            objectName: "gaugeKnob"
            x: area.bar.knobX
            width: 8
            height: 26
            anchors.verticalCenter: parent.verticalCenter
            scale: gauge.dragging ? 1.08 : 1
            Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
            Shadow {
                radius: 4
                blur: 2
                offsetY: 1
                color: Qt.rgba(Ember.shade.r, Ember.shade.g, Ember.shade.b, Ember.shade.a * 0.4)
            }
            // The outline is stroked on the edge, half outside the 8 × 26 body.
            Rectangle {
                x: -1
                y: -1
                width: parent.width + 2
                height: parent.height + 2
                radius: 5
                color: Ember.text
                border.width: 2
                border.color: Ember.screen
            }
            FocusRing {
                control: area
                shapeRadius: 5
            }
        }
        MouseArea {
            anchors.fill: parent
            function follow(x) {
                if (!gauge.enabled) return
                area.forceActiveFocus(Qt.MouseFocusReason)
                const limit = PanelRules.limitAt(x, width)
                if (limit < 0) return
                gauge.dragging = true
                gauge.moved(limit)
            }
            function end() {
                gauge.dragging = false
                if (gauge.enabled) gauge.ended()
            }
            onPressed: (mouse) => follow(mouse.x)
            onPositionChanged: (mouse) => follow(mouse.x)
            onReleased: end()
            onCanceled: end()
        }
        Help {
            text: qsTr("macOS: 80 to 100%, in steps of 5")
            control: parent
        }

        value: gauge.limit
        onStepAsked: (by) => gauge.step(by)
        onValueAsked: (value) => gauge.setTo(value)
        Accessible.name: qsTr("Charge limit")
    }
    // The scale: 0 at the leading edge, 100 at the trailing one, the others
    // with equal gaps between them.
    Row {
        id: scale
        readonly property real labelsWidth: {
            let sum = 0
            for (let i = 0; i < labels.count; ++i) sum += labels.itemAt(i) ? labels.itemAt(i).implicitWidth : 0
            return sum
        }
        spacing: Math.max(0, (gauge.width - labelsWidth) / 5)
        Repeater {
            id: labels
            model: [0, 20, 40, 60, 80, 100]
            PlainText {
                required property int modelData
                text: String(modelData)
                font: Typeface.figures(10.5, Font.Medium)
                color: Ember.text3
            }
        }
    }
}
