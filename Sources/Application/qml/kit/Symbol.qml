import QtQuick

// A symbol of the interface by its system-symbol name, drawn from the bundled
// symbol set in one colour. `size` is the text size it stands beside.
Image {
    property string name
    property real size: 13
    property color color: Ember.text

    readonly property int box: Math.round(size * 1.25)
    width: box
    height: box
    sourceSize: Qt.size(box, box)
    source: name.length > 0 ? "image://symbol/" + name + "?" + color : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
}
