import QtQuick
import "qrc:/kit"
import "qrc:/settings"
import "qrc:/panel"
import "../Tests/Application/Fixtures"

// The Settings page and the panel side by side, over the test fixtures, for
// timing the frame a drag on the resting bar or the gauge redraws.
Row {
    spacing: 20
    FixtureSettings { id: fixtureSettings; objectName: "settings" }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }
    FixtureCheckup { id: fixtureCheckup }
    FixtureUpdates { id: fixtureUpdates }
    FixtureLoginItem { id: fixtureLoginItem }

    SettingsPage {
        width: 844
        height: implicitHeight
        battery: fixtureBattery
        settings: fixtureSettings
        lock: fixtureLock
        updates: fixtureUpdates
        loginItem: fixtureLoginItem
    }
    MenuContent {
        battery: fixtureBattery
        settings: fixtureSettings
        lock: fixtureLock
        checkup: fixtureCheckup
        appVersion: "0.9.9"
    }
}
