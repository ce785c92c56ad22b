import QtQuick
import Tovrin.Bridge
import "../kit"

// A page under Today (Long memory, Calibration) gets a way back above it:
// the "Today" control, Ctrl+[ and the desktop's Back (Alt+Left); Escape,
// when the focused control leaves it unused, goes back too (AppWindowView).
// Tab pages show their content alone.
Column {
    id: root
    property var route: null
    readonly property bool showsBack: route ? route.subPage : false
    // Gives the keys the way back, when there is one.
    function focusBack() {
        if (showsBack) back.forceActiveFocus(Qt.TabFocusReason)
    }

    spacing: 12
    // The page as a screen reader meets it: named by its title, which a reader
    // speaks as the keys come into it (a page opened from a row of Today). A
    // form, not a pane: a reader entering a pane reads out every text in it.
    Accessible.role: Accessible.Form
    Accessible.name: route ? route.title : ""

    Pressable {
        id: back
        objectName: "backButton"
        visible: root.showsBack
        width: label.implicitWidth
        height: label.implicitHeight
        Row {
            id: label
            spacing: 5
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.left"
                size: 11
                color: Ember.text2
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Today")
                font: Typeface.words(13.5, Font.DemiBold)
                color: Ember.text2
                Accessible.ignored: true
            }
        }
        ring.shapeRadius: 4
        onActivated: root.route.back()
        Shortcut {
            enabled: root.showsBack
            sequences: ["Ctrl+[", StandardKey.Back]
            onActivated: root.route.back()
        }
        Accessible.role: Accessible.Button
        // Not the tab's name: where it leads.
        Accessible.name: qsTr("Back to Today")
    }
}
