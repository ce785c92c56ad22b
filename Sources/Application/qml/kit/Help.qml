import QtQuick
import QtQuick.Controls
import Tovrin.Bridge

// A tooltip over whatever it fills: shown while the pointer rests on it, and
// while the keys hold the focus in `control`; nothing when the text is empty.
// The text is also `control`'s accessible description, so that a screen
// reader says what the pointer would show. Drawn in the palette, wrapped when long.
Item {
    id: root
    objectName: "help"
    property string text
    // The control the help is about; none for help over plain words.
    property Item control: null
    // Within the control rather than on it: a group's focus rests on one of its choices.
    readonly property bool keyed: {
        if (!control || !Keyboard.rings) return false
        for (let item = Window.activeFocusItem; item; item = item.parent)
            if (item === control) return true
        return false
    }

    // The pointer's rest is waited for; a key's focus is meant, and shown at once.
    property bool rested: false

    anchors.fill: parent
    HoverHandler {
        id: hover
        onHoveredChanged: root.rested = false
    }
    Timer {
        interval: 700
        running: hover.hovered && !root.rested
        onTriggered: root.rested = true
    }
    Binding {
        when: root.control !== null
        target: root.control ? root.control.Accessible : null
        property: "description"
        value: root.text
    }
    ToolTip {
        id: tip
        objectName: "helpTip"
        visible: root.text.length > 0 && (root.rested || root.keyed)
        text: root.text
        width: Math.min(implicitWidth, 300)
        padding: 8
        contentItem: PlainText {
            text: tip.text
            font: Typeface.words(12, Font.Medium)
            color: Ember.text
            wrapMode: Text.Wrap
        }
        background: Rectangle {
            color: Ember.raised
            radius: 7
            border.width: 1
            border.color: Ember.hair
        }
    }
}
