import QtQuick

// The login item; remembers what it was set to.
QtObject {
    property string status: "enabled"
    property var sets: []
    function set(on) {
        sets = sets.concat([on])
        status = on ? "enabled" : "notRegistered"
    }
}
