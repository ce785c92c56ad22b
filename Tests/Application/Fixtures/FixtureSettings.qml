import QtQuick

// The settings model's face as the panel binds it, with counters for what the
// panel asks of it. Defaults: a running service holding 80 % while plugged in.
QtObject {
    property int limit: 80
    property bool enabled: true
    property bool discharge: false
    property int thermalLimit: 40
    property bool topUp: false
    property int hysteresis: 5
    property bool led: true
    property real blinkSeconds: 2.0
    property bool thermal: false
    property int topUpHours: 0
    property bool history: true
    property int historyDays: 365
    property bool dischargeSupported: true
    property bool ledSupported: true
    property var service: QtObject {
        property int loginItemsOpened: 0
        function openLoginItems() { loginItemsOpened++ }
    }

    property int serviceState: 8 // running
    property string state: "hold"
    property int statusPct: 80
    property bool statusPlugged: true
    property bool statusHot: false
    property var statusTemp: 31.2
    property bool statusTopUp: false
    property bool dischargeFailed: false
    property var gateVerified: true
    property var nativeFloor: null
    property var cal: ({ phase: "idle" })
    property bool canReachService: true
    property double statusProtectedSeconds: 0
    readonly property int heldLimit: nativeFloor !== null && nativeFloor > limit ? nativeFloor : limit

    property int loads: 0
    property int refreshes: 0
    property int liveWatchers: 0
    property var saves: []
    property var calibrations: []

    function load() { loads++ }
    function refreshStatus() { refreshes++ }
    function beginLive() { liveWatchers++ }
    function endLive() { if (liveWatchers > 0) liveWatchers-- }
    function setCalibrating(on) { calibrations = calibrations.concat([on]) }
    function save(extra) { saves = saves.concat([{ limit: limit, topUp: topUp, extra: extra }]) }
}
