import QtQuick

// A soft shadow behind a rounded shape: a blurred rounded rectangle drawn by
// the "shadow" image provider and stretched as a nine-patch, so it costs one
// textured quad and works on the software renderer. Fill the shape's parent.
BorderImage {
    property real radius: 0
    property real blur: 0
    property real offsetX: 0
    property real offsetY: 0
    property color color: "black"

    readonly property int pad: Math.ceil(blur * 1.5)
    readonly property int corner: Math.ceil(radius) + pad * 2

    anchors.fill: parent
    anchors.leftMargin: -pad + offsetX
    anchors.rightMargin: -pad - offsetX
    anchors.topMargin: -pad + offsetY
    anchors.bottomMargin: -pad - offsetY
    source: visible ? "image://shadow/" + Math.ceil(radius) + "/" + blur + "/" + color : ""
    border { left: corner; right: corner; top: corner; bottom: corner }
    smooth: true
    cache: true
}
