import QtQuick
import Tovrin.Bridge
import "../kit"

// The tab strip: Today, Settings and This Mac in a capsule, the shown one
// raised (Today also on its two sub pages). This Mac carries the checkup's
// dot while something is to do or wrong.
Rectangle {
    id: root
    property var route: null
    property var checkup: null

    readonly property var word: checkup ? PanelRules.footer(checkup.level, checkup.summary) : ({ dot: "none" })

    width: row.implicitWidth + 8
    height: row.implicitHeight + 8
    radius: height / 2
    color: Ember.well
    border.width: 1
    border.color: Ember.hair
    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Sections")

    Row {
        id: row
        x: 4
        y: 4
        spacing: 2
        Repeater {
            model: root.route ? root.route.tabs : []
            WindowTab {
                required property var modelData
                section: modelData.section
                title: modelData.title
                selected: root.route.tab === section
                dot: section === "mac" ? root.word.dot : "none"
                dotLabel: root.checkup ? root.checkup.summary : ""
                onChosen: root.route.section = section
            }
        }
    }
}
