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

    implicitWidth: content.item ? content.item.implicitWidth : 0
    implicitHeight: content.item ? content.item.implicitHeight : 0
    Binding { target: Ember; property: "dark"; value: root.dark }

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }
    FixtureCheckup { id: fixtureCheckup }
    FixtureHistory { id: fixtureHistory }
    Component.onCompleted: {
        const scene = Scenes.panel[fixture]
        Scenes.apply(fixtureSettings, scene.settings)
        Scenes.apply(fixtureBattery, scene.battery)
        if (scene.lock) Scenes.apply(fixtureLock, scene.lock)
        if (scene.checkup) Scenes.apply(fixtureCheckup, scene.checkup)
        if (scene.history) Scenes.apply(fixtureHistory, scene.history)
        content.active = true // built over the fixture, so nothing animates into place
    }

    Loader {
        id: content
        active: false
        sourceComponent: MenuContent {
            battery: fixtureBattery
            settings: fixtureSettings
            lock: fixtureLock
            checkup: fixtureCheckup
            history: fixtureHistory
            appVersion: "0.9.9"
        }
    }
}
