import QtQuick

// The settings model as the This Mac page reads it, over the panel's face.
// Defaults: a running service, verified, with a light and history.
FixtureSettings {
    property string writeError: ""
    property string serviceError: ""
    property bool migrating: false
    property bool migrationFallback: false
    property bool serviceNeedsMigration: false
    property bool daemonInstalled: true
    property bool serviceNeedsApproval: false
    property var daemonVersion: "0.9.9"
    property var daemonUptime: "3 h"
    property var chargeMode: "smc-pair"
    property var smcKeys: ["CH0B", "CH0C"]
}
