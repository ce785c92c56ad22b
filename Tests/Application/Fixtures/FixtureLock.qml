import QtQuick

// What this macOS allows: by default a Mac whose keys the service drives.
QtObject {
    property bool active: false
    property int macOSMajor: 15
    property bool usesNative: false
}
