import QtQuick

// The update checker as the This Mac page reads it; counts the checks asked for.
FixtureUpdates {
    property bool critical: false
    property var available: null
    property bool unreachable: false
    property var lastCheck: new Date(2026, 11, 14)
    property bool checking: false
    property int checks: 0
    function checkNow() { ++checks }
}
