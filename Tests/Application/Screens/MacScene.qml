import QtQuick
import "qrc:/kit"
import "qrc:/mac"
import "../Fixtures"
import "../Fixtures/MacScenes.js" as Scenes

// The This Mac page over one fixture, in one appearance, as the main window
// hosts it: 900 pt of content at first, the page padded 28 pt at the sides.
Rectangle {
    id: root
    property bool dark: false
    property string fixture: "all-set"

    readonly property var scene: Scenes.scenes[fixture]
    readonly property real pageWidth: scene.pageWidth || 844
    width: pageWidth + 56
    implicitWidth: width
    implicitHeight: content.item ? content.item.implicitHeight + 38 : 0
    color: Ember.bg
    Binding { target: Ember; property: "dark"; value: root.dark }

    FixtureMacSettings { id: fixtureSettings }
    FixtureLoginItem { id: fixtureLogin }
    FixtureUpdates { id: fixtureUpdates }
    FixtureLock { id: fixtureLock }
    FixtureMacActions { id: fixtureActions }
    function find(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found) return found
        }
        return null
    }
    Component.onCompleted: {
        if (scene.settings) Scenes.apply(fixtureSettings, scene.settings)
        if (scene.login) Scenes.apply(fixtureLogin, scene.login)
        if (scene.updates) Scenes.apply(fixtureUpdates, scene.updates)
        content.active = true
        if (scene.open) find(content.item, "troubleshooting").open = true
        if (scene.confirming) content.item.confirmingPurge = true
    }

    Loader {
        id: content
        x: 28
        y: 10
        width: root.pageWidth
        active: false
        sourceComponent: MacPage {
            settings: fixtureSettings
            loginItem: fixtureLogin
            updates: fixtureUpdates
            lock: fixtureLock
            actions: fixtureActions
            appVersion: "0.9.9"
        }
    }
}
