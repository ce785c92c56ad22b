import QtQuick
import "qrc:/kit"

// The kit's components on a page background, in one appearance.
Rectangle {
    id: root
    property bool dark: false
    property string fixture: "surfaces"

    implicitWidth: 560
    implicitHeight: loader.implicitHeight + 56
    color: Ember.bg
    Binding { target: Ember; property: "dark"; value: root.dark }

    Loader {
        id: loader
        x: 28
        y: 28
        width: root.width - 56
        source: "Kit" + root.fixture.charAt(0).toUpperCase() + root.fixture.slice(1) + ".qml"
    }
}
