import QtQuick

// The checkup's face as the panel binds it, with a counter of the fixes run.
// Defaults: all set, no fix. `showsMac` is what the fix answers when run.
QtObject {
    property string level: "ok"
    property string summary: "All set"
    property string fixTitle: ""
    property bool showsMac: false
    property int fixes: 0
    function runFix() {
        ++fixes
        return showsMac
    }
}
