import QtQuick

// The history model as the pages read it; counts its refreshes. `scene` holds
// what JournalScenes.history gives: a change of `range` shows that range.
QtObject {
    id: root
    property int todaySamples: 0
    property string todayAtFull: "0 min"
    property var refreshes: []
    property string range: "day"
    property var todayReport: null
    property var rangeSeries: null
    property var rangeReport: null
    property var axisTicks: []
    property int daysRecorded: 0
    property var scene: null
    property int rangeLoads: 0

    function refresh(thermalLimit) { refreshes = refreshes.concat([thermalLimit]) }
    function show() {
        rangeLoads++
        if (!scene) return
        todayReport = scene.today.todayReport
        daysRecorded = scene.today.daysRecorded
        rangeSeries = scene[range].rangeSeries
        rangeReport = scene[range].rangeReport
        axisTicks = scene[range].axisTicks
    }
    onRangeChanged: show()
    onSceneChanged: show()
}
