import QtQuick
import QtTest
import "qrc:/kit"

// The kit's controls report clicks only while enabled; the palette's alphas.
TestCase {
    id: test
    name: "Kit"
    width: 400
    height: 300
    when: windowShown
    visible: true

    Component { id: toggleComponent; EmberToggle {} }
    Component {
        id: segmentedComponent
        EmberSegmented {
            options: [{ value: 1, label: "Day" }, { value: 7, label: "Week" }]
            selection: 7
        }
    }
    SignalSpy { id: flips; signalName: "flipped" }
    SignalSpy { id: picks; signalName: "picked" }

    function cleanup() {
        flips.clear()
        picks.clear()
    }

    function test_switchAsksForTheOtherValueOnlyWhenEnabled() {
        const toggle = createTemporaryObject(toggleComponent, test, { isOn: false })
        flips.target = toggle
        mouseClick(toggle)
        compare(flips.count, 1)
        compare(flips.signalArguments[0][0], true)
        compare(toggle.isOn, false) // the value is the caller's
        toggle.enabled = false
        mouseClick(toggle)
        compare(flips.count, 1)
    }

    function test_segmentReportsEvenWhenAlreadySelectedAndNotWhenDisabled() {
        const control = createTemporaryObject(segmentedComponent, test)
        picks.target = control
        mouseClick(findChild(control, "segment:7"))
        compare(picks.count, 1)
        compare(picks.signalArguments[0][0], 7)
        control.enabled = false
        compare(control.opacity, 0.5)
        mouseClick(findChild(control, "segment:1"))
        compare(picks.count, 1)
    }

    function test_paletteFollowsTheAppearance() {
        Ember.dark = false
        fuzzyCompare(Ember.ring.a, 0.06, 0.005)
        compare(Ember.shade.a.toFixed(2), "0.30")
        compare(Ember.tile, Ember.well)
        Ember.dark = true
        fuzzyCompare(Ember.ring.a, 0.07, 0.005)
        compare(Ember.ring.r, 1)
        fuzzyCompare(Ember.shade.a, 0.7, 0.005)
        compare(Ember.shade.r, 0)
        compare(Ember.track, Qt.color("#2E3338"))
        compare(Ember.card, Ember.screen)
        Ember.dark = false
    }

    // The ring marks the focused control after Tab, and not after a click.
    function test_theRingShowsForTheKeysAndNotForAClick() {
        const toggle = createTemporaryObject(toggleComponent, test, { isOn: false })
        const ring = findChild(toggle, "focusRing")
        mouseClick(toggle)
        verify(toggle.activeFocus, "a click takes the focus, as on the desktop")
        verify(!ring.visible, "no ring after a click")
        keyClick(Qt.Key_Space)
        verify(ring.visible, "the keys lead: the ring shows")
        mouseClick(test, 390, 290)
        verify(!ring.visible, "a click anywhere hides it")
    }

    // The ring stands out, in either appearance, from every surface a control
    // sits on (3:1, as for any mark that carries meaning) and from the accent
    // that fills a switch that is on, the default button and the picked card.
    function test_theRingStandsOutFromThePageAndTheAccent() {
        const toggle = createTemporaryObject(toggleComponent, test, { isOn: true })
        const ring = findChild(toggle, "focusRing")
        function luminance(c) {
            const linear = v => v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
            return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b)
        }
        function contrast(a, b) {
            const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x)
            return (hi + 0.05) / (lo + 0.05)
        }
        for (const dark of [false, true]) {
            Ember.dark = dark
            for (const surface of ["bg", "screen", "card", "well"])
                verify(contrast(ring.border.color, Ember[surface]) >= 3, `${surface}, dark ${dark}`)
            verify(contrast(ring.border.color, Ember.ember) >= 2, `the accent, dark ${dark}`)
        }
        Ember.dark = false
    }

    function test_arrowsPickTheNeighbourAndTheFocusGoesAlong() {
        const control = createTemporaryObject(segmentedComponent, test, { selection: 1 })
        picks.target = control
        keyClick(Qt.Key_Tab)
        verify(findChild(control, "segment:1").activeFocus, "the selected segment takes the focus")
        keyClick(Qt.Key_Left) // held at the start: nothing picked
        compare(picks.count, 0)
        keyClick(Qt.Key_Right)
        compare(picks.signalArguments[0][0], 7)
        verify(findChild(control, "segment:7").activeFocus)
    }
}
