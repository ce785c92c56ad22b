import QtQuick
import QtTest
import Tovrin.Fixtures
import "qrc:/journal"

// Where the history chart puts its baseline and its time labels, over the
// fixture's day, week and month.
TestCase {
    id: test
    name: "HistoryChart"
    when: windowShown
    width: 844
    height: 400
    visible: true

    Component {
        id: chartComponent
        HistoryChart { width: 808 }
    }

    function chartOf(range) {
        const scene = JournalScenes.history("good")[range]
        const chart = createTemporaryObject(chartComponent, test,
                                            { series: scene.rangeSeries, axis: scene.axisTicks })
        waitForRendering(chart)
        return chart
    }

    function childrenNamed(item, name) {
        const found = []
        const stack = [item]
        while (stack.length > 0) {
            const next = stack.pop()
            if (next.objectName === name) found.push(next)
            for (let i = 0; i < next.children.length; ++i) stack.push(next.children[i])
        }
        return found
    }

    // The labels centre in the 16 pt row that starts 6 pt under the plot.
    function test_theTimeLabelsCentreInTheirRow() {
        for (const range of ["day", "week", "month"]) {
            const chart = chartOf(range)
            const labels = childrenNamed(chart, "axisLabel")
            verify(labels.length >= 4, range)
            const rowCentre = chart.plotHeight + 6 + 8
            for (const label of labels)
                compare(label.mapToItem(chart, 0, label.height / 2).y, rowCentre, range + " " + label.text)
            compare(chart.height, chart.plotHeight + 22, range)
        }
    }

    // One hairline right under the plot, as wide as the plot, on every range.
    function test_theBaselineSpansThePlot() {
        for (const range of ["day", "week", "month"]) {
            const chart = chartOf(range)
            const lines = childrenNamed(chart, "baseline")
            compare(lines.length, 1, range)
            const line = lines[0]
            const at = line.mapToItem(chart, 0, 0)
            const plot = chart.plot.mapToItem(chart, 0, 0)
            compare(at.x, plot.x, range)
            compare(line.width, chart.plot.width, range)
            compare(at.y, plot.y + chart.plot.height, range)
            compare(line.height, 1, range)
            verify(line.visible, range)
        }
    }
}
