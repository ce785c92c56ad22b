import QtQuick

// The update checker as the panel reads it; counts its background checks.
QtObject {
    property bool automatic: true
    property int backgroundChecks: 0
    function checkInBackground() { ++backgroundChecks }
}
