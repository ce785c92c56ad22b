import QtQuick
import QtTest
import "qrc:/arrival"

// The arrival view: its shapes at the ends of the run, and the run itself.
TestCase {
    id: test
    name: "NotchArrivalView"
    width: 400
    height: 200
    when: windowShown
    visible: true

    Component {
        id: viewComponent
        NotchArrivalView {
            width: hasNotch ? 320 : 260
            height: hasNotch ? notchHeight + 44 : 86
            notchHeight: hasNotch ? 32 : 0
        }
    }

    function shape(view) {
        return findChild(view, view.hasNotch ? "arrivalExtension" : "arrivalPill")
    }

    function test_shapes_data() {
        return [
            { tag: "notch, 9 characters", hasNotch: true, label: "64% → 80%", width: 133 },
            { tag: "notch, 3 characters", hasNotch: true, label: "64%", width: 85 },
            { tag: "notch, bolt alone", hasNotch: true, label: null, width: 54 },
            { tag: "pill, 9 characters", hasNotch: false, label: "64% → 80%", width: 121 },
            { tag: "pill, 3 characters", hasNotch: false, label: "64%", width: 73 },
            { tag: "pill, bolt alone", hasNotch: false, label: null, width: 52 },
        ]
    }

    function test_shapes(row) {
        const view = createTemporaryObject(viewComponent, test,
                                           { hasNotch: row.hasNotch, label: row.label, autoRun: false })
        const body = shape(view)
        // Closed: nothing but the dark glow.
        if (row.hasNotch) compare(body.width, 0)
        else fuzzyCompare(body.height, 0.01, 1e-9)
        const text = findChild(body, "arrivalLabel")
        compare(text.visible, row.label !== null)

        view.openness = 1
        compare(body.width, row.width)
        compare(body.height, row.hasNotch ? 32 : 46)
        if (row.label !== null) {
            compare(text.text, row.label)
            compare(text.width, text.implicitWidth) // never cut short
        }
    }

    function test_runOpensGlowsClosesAndStops() {
        const view = createTemporaryObject(viewComponent, test, { hasNotch: false, label: "64%" })
        verify(view.running, "the run starts when the view is shown")
        // The furthest each went; an animation ends on its final value whatever the frames.
        let widest = 0
        let brightest = 0
        view.opennessChanged.connect(() => { widest = Math.max(widest, view.openness) })
        view.glowLevelChanged.connect(() => { brightest = Math.max(brightest, view.glowLevel) })
        tryCompare(view, "running", false, 5000)
        compare(widest, 1)
        compare(brightest, 1) // the glow at its full 0.4
        compare(view.openness, 0)
        compare(view.glowLevel, 0)
        fuzzyCompare(shape(view).height, 0.01, 1e-9)
    }
}
