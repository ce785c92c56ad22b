import QtQuick
import Tovrin.Fixtures
import "qrc:/kit"
import "qrc:/journal"
import "../Fixtures"

// One journal page over a fixture history or calibration state, at the main
// window's first page width, on the window's background.
Rectangle {
    id: root
    property bool dark: false
    property string fixture: "today-good"

    readonly property var calibrations: ({
        "never": { phase: "idle", runs: [] },
        "drain": { phase: "drain", drainTarget: 15, startedAt: 1773475200, runs: [] },
        "soak": { phase: "soak", soakBanked: 900, soakSeconds: 3600, startedAt: 1773475200,
                  runs: [{ at: 1765000000, beforeRaw: 5120, afterRaw: 4800, design: 5000, cyclesAfter: 301 }] },
        "finished": { phase: "idle", runs: [
            { at: 1765000000, beforeRaw: 5120, afterRaw: 4900, afterNominal: 4950, design: 5000, cyclesAfter: 290 },
            { at: 1773475200, beforeRaw: 4990, afterRaw: 4800, afterNominal: 4700, design: 5000, cyclesAfter: 312 }] }
    })
    readonly property string page: fixture.split("-")[0]
    readonly property string variant: fixture.split("-")[1]
    // "-narrow": the main window at its narrowest, 820 pt.
    readonly property real pageWidth: fixture.endsWith("-narrow") ? 764 : 844

    width: pageWidth + 56
    height: content.height + 38
    color: Ember.bg
    Binding { target: Ember; property: "dark"; value: root.dark }

    FixtureSettings { id: fixtureSettings; statusProtectedSeconds: 200000; statusPct: 57; dischargeSupported: true }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }
    FixtureHistory { id: fixtureHistory }
    QtObject { id: fixtureRoute; property string section: "today" }

    Component.onCompleted: {
        if (page === "calibration") {
            fixtureSettings.cal = calibrations[variant === "narrow" ? "finished" : variant]
        } else {
            // "memory-empty": the week with too few readings to draw.
            fixtureHistory.range = page === "memory" ? (variant === "narrow" ? "month" : variant === "empty" ? "week" : variant)
                                                     : "day"
            fixtureHistory.scene = JournalScenes.history(variant === "empty" ? "empty"
                                                         : page === "memory" || variant === "narrow" ? "good" : variant)
        }
        content.active = true
    }

    Loader {
        id: content
        x: 28
        y: 10
        width: root.pageWidth
        active: false
        sourceComponent: root.page === "today" ? today : root.page === "memory" ? memory : calibration
        onLoaded: item.width = width
    }
    Component {
        id: today
        TodayPage { settings: fixtureSettings; battery: fixtureBattery; history: fixtureHistory; route: fixtureRoute }
    }
    Component {
        id: memory
        MemoryPage { settings: fixtureSettings; battery: fixtureBattery; history: fixtureHistory }
    }
    Component {
        id: calibration
        CalibrationPage { settings: fixtureSettings; battery: fixtureBattery; lock: fixtureLock }
    }
}
