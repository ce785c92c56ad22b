import QtQuick

// The battery reader's face: one reading.
QtObject {
    property int percentage: 80
    property bool isPluggedIn: true
    property var cycleCount: 212
    property var healthPercent: 93
    property var temperatureCelsius: 31.4
}
