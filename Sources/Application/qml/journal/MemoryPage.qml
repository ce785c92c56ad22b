import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// Long memory: the last week or month, its verdict, where the battery's
// health is heading, its chart and its insight cards.
Item {
    id: page
    property var settings: null
    property var battery: null
    property var history: null

    readonly property var facts: ({
        limit: settings ? settings.limit : 80,
        thermalLimit: settings ? settings.thermalLimit : 40,
        cycleCount: battery ? battery.cycleCount : null,
        healthPercent: battery ? battery.healthPercent : null,
        daysRecorded: history ? history.daysRecorded : 0
    })
    readonly property var words: JournalRules.memory(history ? history.rangeReport : null,
                                                     history ? history.todayReport : null,
                                                     history ? history.range : "week", facts)

    implicitHeight: content.implicitHeight

    // The day becomes the week; a month chosen before stays.
    function appeared() {
        if (!history) return
        if (history.range === "day") history.range = "week"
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
            EmberSegmented {
                objectName: "rangeControl"
                options: [{ value: "week", label: qsTr("Week") }, { value: "month", label: qsTr("Month") }]
                selection: page.history ? page.history.range : "week"
                onPicked: value => { if (page.history) page.history.range = value }
                Accessible.name: qsTr("Period shown")
            }
        }
        JournalChart {
            objectName: "journalChart"
            width: parent.width
            series: page.history ? page.history.rangeSeries : null
            limit: page.facts.limit
            axis: page.history ? page.history.axisTicks : []
            summary: JournalRules.summary(series, page.history ? page.history.rangeReport : null)
        }
        InsightList {
            objectName: "insights"
            width: parent.width
            insights: page.words.insights
        }
    }
}
