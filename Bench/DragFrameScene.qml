import QtQuick
import QtQuick.Window
import "qrc:/kit"
import "qrc:/settings"
import "qrc:/panel"
import "../Tests/Application/Fixtures"

// The Settings page, and the panel in a window of its own as the tray shows
// it, over the test fixtures, for timing the frame a drag on the resting bar
// or the gauge redraws.
Item {
    implicitWidth: 844
    implicitHeight: page.implicitHeight
    FixtureSettings { id: fixtureSettings; objectName: "settings" }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }
    FixtureCheckup { id: fixtureCheckup }
    FixtureUpdates { id: fixtureUpdates }
    FixtureLoginItem { id: fixtureLoginItem }

    SettingsPage {
        id: page
        width: 844
        height: implicitHeight
        battery: fixtureBattery
        settings: fixtureSettings
        lock: fixtureLock
        updates: fixtureUpdates
        loginItem: fixtureLoginItem
    }
    Window {
        width: panel.width
        height: panel.implicitHeight
        visible: true
        MenuContent {
            id: panel
            battery: fixtureBattery
            settings: fixtureSettings
            lock: fixtureLock
            checkup: fixtureCheckup
            appVersion: "0.9.9"
        }
    }
}
