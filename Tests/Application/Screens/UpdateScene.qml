import QtQuick
import "qrc:/kit"
import "qrc:/update"

// The update window's content in one appearance, with the words it is given.
Item {
    id: root
    property bool dark: false
    property string fixture
    property var words: ({})

    implicitWidth: window.implicitWidth
    implicitHeight: window.implicitHeight
    Binding { target: Ember; property: "dark"; value: root.dark }

    UpdateWindow {
        id: window
        width: implicitWidth
        height: implicitHeight
        title: root.words.title
        body: root.words.body
        note: root.words.note
        downloadTitle: root.words.downloadTitle
        laterTitle: root.words.laterTitle
    }
}
