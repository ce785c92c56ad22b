import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// The Today section: the day's verdict and narrative, its chart, the ways to
// Long memory and Calibration, and the day's insight cards.
Item {
    id: page
    property var settings: null
    property var battery: null
    property var history: null
    property var route: null

    readonly property var facts: ({
        limit: settings ? settings.limit : 80,
        thermalLimit: settings ? settings.thermalLimit : 40,
        protectedSeconds: settings ? settings.statusProtectedSeconds : 0,
        cycleCount: battery ? battery.cycleCount : null,
        healthPercent: battery ? battery.healthPercent : null,
        daysRecorded: history ? history.daysRecorded : 0
    })
    readonly property var words: JournalRules.today(history ? history.todayReport : null, facts)

    implicitHeight: content.implicitHeight

    // Back from a page the keys opened from one of its rows: to that row.
    // Whether there was one.
    function focusWayTo(section) {
        const row = section === "memory" ? memoryRow : section === "calibration" ? calibrationRow : null
        if (row) row.forceActiveFocus(Qt.TabFocusReason)
        return !!row
    }

    // Each time the page comes on screen the chart goes back to the day.
    function appeared() {
        if (!history) return
        history.range = "day"
        history.refresh(facts.thermalLimit)
    }
    // Given the model at creation or, as the main window does, once the page exists.
    onHistoryChanged: if (visible) appeared()
    onVisibleChanged: if (visible) appeared()

    Column {
        id: content
        width: page.width

        JournalHeader {
            width: parent.width
            headline: page.words.headline
            sentence: page.words.sentence
        }
        JournalChart {
            width: parent.width
            series: page.history ? page.history.rangeSeries : null
            limit: page.facts.limit
            axis: page.history ? page.history.axisTicks : []
            summary: JournalRules.summary(series, page.history ? page.history.rangeReport : null)
        }
        Surface {
            width: parent.width
            height: rows.implicitHeight
            Column {
                id: rows
                width: parent.width
                MoreRow {
                    id: memoryRow
                    objectName: "memoryRow"
                    width: parent.width
                    title: qsTr("Long memory")
                    detail: qsTr("The week, the month, and where your battery’s health is heading")
                    onAction: if (page.route) page.route.section = "memory"
                }
                RowDivider { width: parent.width }
                MoreRow {
                    id: calibrationRow
                    objectName: "calibrationRow"
                    width: parent.width
                    title: qsTr("Calibration")
                    detail: qsTr("A health figure measured on a date, not estimated")
                    onAction: if (page.route) page.route.section = "calibration"
                }
            }
        }
        Item { width: 1; height: 12 }
        InsightList {
            objectName: "insights"
            width: parent.width
            insights: page.words.insights
        }
    }
}
