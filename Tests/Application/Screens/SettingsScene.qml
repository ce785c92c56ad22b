import QtQuick
import Tovrin.Bridge
import "qrc:/kit"
import "qrc:/settings"
import "../Fixtures"
import "../Fixtures/Scenes.js" as Scenes

// One Settings page fixture in one appearance, inside the main window's padding.
Rectangle {
    id: root
    property bool dark: false
    property string fixture: "normal"

    property real pageWidth: 844
    implicitWidth: pageWidth + 56
    implicitHeight: content.item ? content.item.implicitHeight + 10 + 28 + (menuChoice ? 200 : 0) : 0
    color: Ember.bg
    Binding { target: Ember; property: "dark"; value: root.dark }

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }
    FixtureUpdates { id: fixtureUpdates; lastCheck: new Date(2026, 11, 14, 9, 30) }
    FixtureLoginItem { id: fixtureLoginItem }
    Component.onCompleted: {
        const scene = Scenes.settingsPage[fixture]
        Scenes.apply(fixtureSettings, scene.settings)
        Scenes.apply(fixtureLock, scene.lock)
        if (scene.loginItem) Scenes.apply(fixtureLoginItem, scene.loginItem)
        if (scene.updates) Scenes.apply(fixtureUpdates, scene.updates)
        if (scene.width) pageWidth = scene.width
        content.active = true // built over the fixture, so nothing animates into place
        if (scene.menu) menuChoice = find(content.item, scene.menu)
        if (scene.focus) focused = find(content.item, scene.focus)
    }
    // The focus is given once the scene has its window, as Tab gives it.
    property Item focused: null
    readonly property bool focusReady: focused !== null && Window.window !== null
    onFocusReadyChanged: if (focusReady) {
        Keyboard.rings = true
        focused.forceActiveFocus(Qt.TabFocusReason)
    }
    // A menu opens once the scene has its window.
    property Item menuChoice: null
    readonly property bool menuReady: menuChoice !== null && Window.window !== null
    onMenuReadyChanged: if (menuReady) menuChoice.open()
    function find(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found) return found
        }
        return null
    }

    Loader {
        id: content
        x: 28
        y: 10
        width: root.pageWidth
        active: false
        sourceComponent: SettingsPage {
            battery: fixtureBattery
            settings: fixtureSettings
            lock: fixtureLock
            updates: fixtureUpdates
            loginItem: fixtureLoginItem
            appVersion: "0.9.9"
        }
    }
}
