import QtQuick
import Tovrin.Bridge
import "qrc:/kit"
import "qrc:/shell"
import "../Fixtures"

// The main window's content at its first size, on a section, with the
// checkup at the level the fixture names ("settings-todo": Settings with a
// thing to do; "memory-broken": Long memory with something wrong).
Item {
    id: root
    property bool dark: false
    property string fixture: "today-ok"

    readonly property var parts: fixture.split("-")
    implicitWidth: 900
    implicitHeight: 640
    Binding { target: Ember; property: "dark"; value: root.dark }

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }
    FixtureCheckup {
        id: fixtureCheckup
        level: root.parts[1]
        summary: level === "todo" ? "One thing to do" : level === "broken" ? "Something’s wrong" : "All set"
    }
    Route {
        id: route
        section: root.parts[0]
    }

    AppWindowView {
        anchors.fill: parent
        battery: fixtureBattery
        settings: fixtureSettings
        lock: fixtureLock
        checkup: fixtureCheckup
        appVersion: "0.9.9"
        route: route
    }
}
