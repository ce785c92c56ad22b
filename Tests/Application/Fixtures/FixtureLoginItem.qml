import QtQuick

// The login item's face: its status and last error; `set` records the wish
// and, unless `refuses` holds an error, takes it.
QtObject {
    property string status: "enabled"
    property string error: ""
    property string refuses: ""
    property var requests: []
    function set(on) {
        requests = requests.concat([on])
        error = refuses
        if (refuses.length === 0) status = on ? "enabled" : "notRegistered"
    }
}
