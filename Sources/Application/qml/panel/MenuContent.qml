import QtQuick
import "../kit"

// The panel's root, in the tray's drop-down window and in the review window.
// Each time it is shown it re-reads what it shows and joins the settings
// model's live watchers (fast status poll); each time it is hidden it leaves.
Item {
    id: root
    required property var battery
    required property var settings
    property var history: null
    property var updates: null
    property var loginItem: null
    required property var lock
    property var checkup: null
    property string appVersion
    signal openSection(string section)
    signal quit()

    property bool live: false // counted among the live watchers
    readonly property bool shown: Window.window !== null && Window.window.visible

    implicitWidth: panel.width
    implicitHeight: panel.implicitHeight

    function appeared() {
        if (updates && updates.automatic) updates.checkInBackground()
        settings.load()
        if (loginItem) loginItem.refresh()
        if (history) history.refresh(settings.thermalLimit)
        if (!live) {
            settings.beginLive()
            live = true
        }
        settings.refreshStatus()
    }
    // Once a showing, as the window first takes the keys: a reader listens to the active window only.
    property bool said: false
    readonly property bool keys: shown && Window.active
    onKeysChanged: if (keys && !said) {
        said = true
        panel.sayOpening()
    }
    function disappeared() {
        said = false
        if (!live) return
        live = false
        settings.endLive()
    }
    onShownChanged: shown ? appeared() : disappeared()
    Component.onCompleted: if (shown) appeared()
    Component.onDestruction: disappeared()

    GaugePanel {
        id: panel
        battery: root.battery
        settings: root.settings
        history: root.history
        lock: root.lock
        checkup: root.checkup
        appVersion: root.appVersion
        onOpenSection: (section) => root.openSection(section)
        onQuit: root.quit()
    }
}
