import QtQuick

// The update checker as the panel and the Settings page read it; counts its checks.
QtObject {
    property bool automatic: true
    property bool critical: false
    property var available: null
    property bool checking: false
    property var lastCheck: null
    property bool unreachable: false
    property string feedHost: "updates.example.org"
    property int backgroundChecks: 0
    property int checks: 0
    function checkInBackground() { ++backgroundChecks }
    function checkNow() { checking = true; ++checks }
}
