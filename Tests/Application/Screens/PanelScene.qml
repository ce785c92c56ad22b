import QtQuick
import "qrc:/kit"
import "qrc:/panel"
import "../Fixtures"
import "../Fixtures/Scenes.js" as Scenes

// One panel fixture in one appearance, as the tray's drop-down shows it.
Item {
    id: root
    property bool dark: false
    property string fixture: "holding"

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight
    Binding { target: Ember; property: "dark"; value: root.dark }

    FixtureSettings { id: settings }
    FixtureBattery { id: battery }
    FixtureLock { id: lock }
    Component.onCompleted: {
        const scene = Scenes.panel[fixture]
        Scenes.apply(settings, scene.settings)
        battery.snapshot = Scenes.snapshot(battery.snapshot, scene.battery)
        if (scene.lock) Scenes.apply(lock, scene.lock)
    }

    MenuContent {
        id: content
        battery: battery
        settings: settings
        lock: lock
        appVersion: "0.9.9"
    }
}
