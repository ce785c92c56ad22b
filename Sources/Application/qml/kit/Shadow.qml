import QtQuick

// A soft shadow behind a rounded shape: a blurred rounded rectangle drawn by
// the "shadow" image provider, so it works on the software renderer. Large
// shapes stretch a nine-patch; a shape too small for one (a capsule) gets an
// image of its own size. Fills the shape's parent.
BorderImage {
    property real radius: 0
    property real blur: 0
    property real offsetX: 0
    property real offsetY: 0
    property color color: "black"

    readonly property int pad: Math.ceil(blur * 1.5)
    readonly property int corner: Math.ceil(radius) + pad * 2
    readonly property bool patch: 2 * corner + 1 <= Math.min(width, height)

    anchors.fill: parent
    anchors.leftMargin: -pad + offsetX
    anchors.rightMargin: -pad - offsetX
    anchors.topMargin: -pad + offsetY
    anchors.bottomMargin: -pad - offsetY
    source: !visible || width <= 0 || height <= 0 ? ""
            : "image://shadow/" + Math.ceil(radius) + "/" + blur + "/" + color
              + (patch ? "" : "/" + Math.round(width - 2 * pad) + "/" + Math.round(height - 2 * pad))
    border { left: patch ? corner : 0; right: patch ? corner : 0; top: patch ? corner : 0; bottom: patch ? corner : 0 }
    smooth: true
    cache: true
}
