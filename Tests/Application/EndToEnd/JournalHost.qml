import QtQuick
import "qrc:/kit"

// The main window's page area in small: one section at a time, scrolled, and
// the way back to Today from the two sub pages.
Rectangle {
    id: root
    property var battery: null
    property var settings: null
    property var history: null
    property var lock: null
    property string section: "today"

    color: Ember.bg
    QtObject {
        id: route
        property string section: root.section
    }
    // Each page's file and the properties it declares.
    readonly property var pages: ({
        today: { file: "TodayPage", uses: ["battery", "settings", "history", "route"] },
        memory: { file: "MemoryPage", uses: ["battery", "settings", "history"] },
        calibration: { file: "CalibrationPage", uses: ["battery", "settings", "lock"] }
    })

    EmberButton {
        id: back
        x: 28
        y: 8
        visible: route.section !== "today"
        title: qsTr("Today")
        onAction: route.section = "today"
    }
    Flickable {
        anchors.fill: parent
        anchors.topMargin: 48
        contentHeight: page.height + 38
        clip: true
        Loader {
            id: page
            x: 28
            y: 10
            width: root.width - 56
            height: item ? item.implicitHeight : 0
            Component.onCompleted: show()
            function show() {
                const models = { battery: root.battery, settings: root.settings, history: root.history,
                                 lock: root.lock, route: route }
                const page = root.pages[route.section]
                const properties = { width: width }
                for (const name of page.uses) properties[name] = models[name]
                setSource("qrc:/journal/" + page.file + ".qml", properties)
            }
            Connections {
                target: route
                function onSectionChanged() { page.show() }
            }
        }
    }
}
