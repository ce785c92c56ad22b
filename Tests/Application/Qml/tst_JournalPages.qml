import QtQuick
import QtTest
import Tovrin.Fixtures
import "qrc:/journal"
import "../Fixtures"
import "../Fixtures/FocusWalk.js" as FocusWalk

// The Today and Long memory pages over fixture histories: the range each
// page puts the history in, the range control, the rows, the cards and the
// chart's readout.
TestCase {
    id: test
    name: "JournalPages"
    when: windowShown
    width: 844
    height: 900
    visible: true

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    Component { id: historyComponent; FixtureHistory {} }
    Component { id: routeComponent; QtObject { property string section: "today" } }
    Component {
        id: todayComponent
        TodayPage { width: 844; settings: fixtureSettings; battery: fixtureBattery }
    }
    Component {
        id: chartComponent
        HistoryChart { width: 700 }
    }
    Component {
        id: memoryComponent
        MemoryPage { width: 844; settings: fixtureSettings; battery: fixtureBattery }
    }

    function history(scene, range) {
        const made = createTemporaryObject(historyComponent, test, { range: range })
        made.scene = JournalScenes.history(scene)
        return made
    }

    function find(item, name) {
        const stack = [item]
        while (stack.length > 0) {
            const next = stack.pop()
            if (next.objectName === name) return next
            for (let i = 0; i < next.children.length; ++i) stack.push(next.children[i])
        }
        return null
    }

    function test_todayPutsTheDayBackAndLeadsToTheSubPages() {
        const h = history("good", "month")
        const route = createTemporaryObject(routeComponent, test)
        fixtureSettings.thermalLimit = 38
        const page = createTemporaryObject(todayComponent, test, { history: h, route: route })
        compare(h.range, "day")
        compare(h.refreshes, [38])
        verify(find(page, "headline").text.endsWith("."))
        waitForRendering(page) // the columns are laid out

        mouseClick(find(page, "memoryRow"))
        compare(route.section, "memory")
        mouseClick(find(page, "calibrationRow"))
        compare(route.section, "calibration")
    }

    function test_todayNeverListsTheProjection() {
        const h = history("good", "day")
        const page = createTemporaryObject(todayComponent, test, { history: h })
        const cards = find(page, "insights").insights
        verify(cards.length >= 2)
        for (let i = 0; i < cards.length; ++i)
            verify(!cards[i].title.startsWith("Projection"), cards[i].title)
    }

    function test_anEmptyHistoryShowsItsMessageAndOneCard() {
        const page = createTemporaryObject(todayComponent, test, { history: history("empty", "day") })
        compare(find(page, "headline").text, "Not enough readings yet.")
        verify(find(page, "emptyMessage").visible)
        verify(!find(page, "lines").visible)
        compare(find(page, "insights").insights.length, 1)
        compare(find(page, "insights").insights[0].title, "The history has only just started")
    }

    // Words over a chart: no line runs through them. At the plot's edge the
    // 50 % gridline shows (its row differs from the one above it); just before
    // the message's first letter, it does not.
    function test_theEmptyMessageHasNoLineThroughIt() {
        const chart = createTemporaryObject(chartComponent, test, { series: history("empty", "week").rangeSeries })
        waitForRendering(chart)
        const plot = find(chart, "plot")
        const message = find(chart, "emptyMessage")
        verify(message.visible)
        const words = message.contentWidth !== undefined ? message : message.children[0]
        const start = words.mapToItem(chart, (words.width - words.contentWidth) / 2, 0).x
        const edge = plot.mapToItem(chart, 8, 0).x
        const gridline = Math.round(plot.mapToItem(chart, 0, plot.height * 0.5).y)
        const middle = words.mapToItem(chart, 0, words.height / 2).y
        verify(Math.abs(middle - gridline) < words.height / 2, "the words sit on the middle gridline")
        const image = grabImage(chart) // a nested item's grab is offset by its parents' places
        const lineAt = (x) => !Qt.colorEqual(image.pixel(x, gridline), image.pixel(x, gridline - 2))
        verify(lineAt(edge), "the gridline shows at the plot's edge")
        for (let x = Math.floor(start) - 8; x < start - 1; ++x)
            verify(!lineAt(x), "the gridline runs into the words at " + x)
    }

    function test_longMemoryOpensOnTheWeekAndKeepsTheMonth() {
        const fromToday = history("good", "day")
        createTemporaryObject(memoryComponent, test, { history: fromToday })
        compare(fromToday.range, "week")
        const month = history("good", "month")
        createTemporaryObject(memoryComponent, test, { history: month })
        compare(month.range, "month")
    }

    function test_longMemoryReadsTodayUntilItsRangeArrives() {
        const h = history("good", "week")
        h.rangeReport = null
        h.todayReport = JournalScenes.history("empty").today.todayReport
        const page = createTemporaryObject(memoryComponent, test, { history: h })
        compare(find(page, "headline").text, "Not enough readings yet.")
        compare(find(page, "sentence").text, "Waiting for readings")
        h.rangeReport = JournalScenes.history("good").week.rangeReport
        compare(find(page, "headline").text, "A calm week for the battery.")
    }

    function test_theRangeControlWritesTheRangeAndTheChartRedraws() {
        const h = history("good", "day")
        const page = createTemporaryObject(memoryComponent, test, { history: h })
        const plot = find(page, "plot")
        const weekShape = plot.shape
        compare(find(page, "headline").text, "A calm week for the battery.")
        waitForRendering(page)
        const month = find(page, "segment:month")
        verify(!month.Accessible.selected)
        mouseClick(month)
        compare(h.range, "month")
        verify(month.Accessible.selected)
        verify(!find(page, "segment:week").Accessible.selected)
        compare(find(page, "headline").text, "A calm month for the battery.")
        verify(plot.shape !== weekShape)
        verify(plot.shape.lines)
        // Thirty days of bands where the week had seven.
        verify(plot.shape.bands.length > weekShape.bands.length)
    }

    function test_theReadoutFollowsThePointerInsideThePlot() {
        const page = createTemporaryObject(memoryComponent, test, { history: history("good", "week") })
        const chart = find(page, "historyChart")
        const plot = chart.plot
        const box = find(page, "readoutBox")
        verify(!find(page, "readout").visible)
        for (const x of [1, plot.width / 2, plot.width - 1]) {
            chart.pointer = Qt.point(x, 100)
            verify(find(page, "readout").visible, "at " + x)
            verify(box.x >= 0 && box.x + box.width <= plot.width + 0.001, "box inside at " + x)
            verify(chart.shown.percent.endsWith("%"))
        }
        chart.pointer = null
        verify(!find(page, "readout").visible)
    }

    function test_tabWalksTheTodayPageInReadingOrder() {
        const route = createTemporaryObject(routeComponent, test)
        const page = createTemporaryObject(todayComponent, test, { history: history("good", "day"), route: route })
        waitForRendering(page)
        compare(FocusWalk.walk(test, page.Window.window, false), ["Long memory", "Calibration"])
        const memory = createTemporaryObject(memoryComponent, test, { history: history("good", "week") })
        page.destroy()
        waitForRendering(memory)
        compare(FocusWalk.walk(test, memory.Window.window, false), ["Week"]) // the range, once, at its choice
    }
}
