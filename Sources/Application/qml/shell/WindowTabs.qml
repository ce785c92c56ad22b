import QtQuick
import Tovrin.Bridge
import "../kit"

// The tab strip: Today, Settings and This Mac in a capsule, the shown one
// raised (Today also on its two sub pages). This Mac carries the checkup's
// dot while something is to do or wrong. The row is one Tab stop, the raised
// tab; Left and Right move along it, each tab showing its section as it comes.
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

    // The keys to the selected tab.
    function focusSelected() {
        for (let i = 0; i < tabs.count; ++i) {
            const tab = tabs.itemAt(i)
            if (tab && tab.selected) tab.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    function step(from, by) {
        const to = Keyboard.neighbour(from, tabs.count, by)
        const tab = tabs.itemAt(to)
        if (!tab || to === from) return
        tab.chosen()
        tab.forceActiveFocus(Qt.TabFocusReason)
    }

    Row {
        id: row
        x: 4
        y: 4
        spacing: 2
        Repeater {
            id: tabs
            model: root.route ? root.route.tabs : []
            WindowTab {
                required property var modelData
                required property int index
                section: modelData.section
                title: modelData.title
                selected: root.route.tab === section
                dot: section === "mac" ? root.word.dot : "none"
                dotLabel: root.checkup ? root.checkup.summary : ""
                onChosen: root.route.section = section
                // Kept while it has the keys, as a section chosen elsewhere moves the raise.
                activeFocusOnTab: selected || activeFocus
                Keys.onLeftPressed: root.step(index, -1)
                Keys.onRightPressed: root.step(index, +1)
            }
        }
    }
}
