import QtQuick

// The history model as the panel reads it; counts its refreshes.
QtObject {
    property int todaySamples: 0
    property string todayAtFull: "0 min"
    property var refreshes: []
    function refresh(thermalLimit) { refreshes = refreshes.concat([thermalLimit]) }
}
