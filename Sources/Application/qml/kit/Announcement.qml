import QtQuick

// Tells a screen reader of a change without moving the focus: a notification
// that shows anew each time its text changes, which a reader speaks once and
// politely. Nothing is drawn; the last words stay readable until the next.
// The first text, which a page opens with, is not said.
Item {
    id: root
    property string text

    width: 0
    height: 0
    visible: false
    // Named before it shows: a reader reads the name as the showing arrives.
    onTextChanged: {
        visible = false
        Accessible.name = text
        visible = text.length > 0
    }
    Accessible.role: Accessible.Notification
}
