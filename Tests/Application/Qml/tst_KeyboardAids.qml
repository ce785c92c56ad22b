import QtQuick
import QtTest
import "qrc:/kit"
import "qrc:/settings"
import "../Fixtures/FocusWalk.js" as FocusWalk

// What the keys are given besides the ring: a control's help when they bring
// the focus to it, and a page that follows them, not the pointer.
TestCase {
    id: test
    name: "KeyboardAids"
    width: 400
    height: 300
    when: windowShown
    visible: true

    // Two cards as the Settings page has them: one about its switch, one
    // about a row of choices under its title.
    Component {
        id: cardsComponent
        Item {
            width: 400
            height: 300
            SettingCard {
                objectName: "switchCard"
                width: 300
                title: "History"
                help: "Keeps a reading of the battery every minute."
                trailing: EmberToggle {
                    objectName: "switch"
                    Accessible.name: "History"
                }
            }
            SettingCard {
                objectName: "choiceCard"
                y: 120
                width: 300
                title: "End of Top-up"
                help: "When a top-up stops."
                control: choice
                EmberSegmented {
                    id: choice
                    options: [{ value: 1, label: "1 h" }, { value: 2, label: "2 h" }]
                    selection: 1
                }
            }
        }
    }

    Component {
        id: pageComponent
        Flickable {
            id: page
            width: 200
            height: 100
            contentHeight: 400
            FocusFollower { page: page }
            Repeater {
                model: ["top", "edge"]
                Rectangle {
                    required property string modelData
                    required property int index
                    objectName: modelData
                    y: 10 + index * 70 // the second runs 30 below the view
                    width: 60
                    height: 50
                    activeFocusOnTab: true
                    TapHandler { onTapped: parent.forceActiveFocus(Qt.MouseFocusReason) }
                }
            }
        }
    }

    Component {
        id: stopsComponent
        Row {
            EmberToggle { Accessible.name: "Named" }
            EmberToggle {}
        }
    }

    function tipOf(card) {
        const help = findChild(card, "help")
        for (let i = 0; i < help.resources.length; ++i)
            if (help.resources[i].objectName === "helpTip") return help.resources[i]
        return null
    }

    function test_theHelpIsTheDescriptionAndShowsWhenTheKeysBringTheFocus() {
        const cards = createTemporaryObject(cardsComponent, test)
        const switchCard = findChild(cards, "switchCard")
        const choiceCard = findChild(cards, "choiceCard")
        const toggle = findChild(cards, "switch")
        compare(toggle.Accessible.description, "Keeps a reading of the battery every minute.")
        compare(findChild(cards, "choiceCard").control.Accessible.description, "When a top-up stops.")

        mouseClick(toggle)
        verify(toggle.activeFocus)
        mouseMove(test, 390, 290) // the pointer leaves the card
        verify(!tipOf(switchCard).visible, "a click shows no help once the pointer has gone")
        mouseMove(toggle)
        verify(!tipOf(switchCard).visible, "the pointer's help waits for the pointer to rest")
        tryCompare(tipOf(switchCard), "opened", true)
        mouseMove(test, 390, 290)
        tryCompare(tipOf(switchCard), "visible", false)

        keyClick(Qt.Key_Tab)
        verify(findChild(cards, "segment:1").activeFocus, "the focus moved into the choices")
        verify(tipOf(choiceCard).visible, "shown at once, not after the pointer's wait")
        tryCompare(tipOf(choiceCard), "opened", true)
        compare(tipOf(choiceCard).text, "When a top-up stops.")
        verify(!tipOf(switchCard).visible, "only the focused control's help")
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        verify(toggle.activeFocus)
        tryCompare(tipOf(switchCard), "opened", true)
        verify(!tipOf(choiceCard).visible)
    }

    // Clicked where it is cut by the view's edge, a control takes the focus and
    // the page stays; the keys bring it into view.
    function test_thePageFollowsTheKeysNotTheClicks() {
        const page = createTemporaryObject(pageComponent, test)
        const edge = findChild(page, "edge")
        mouseClick(edge, 30, 5)
        verify(edge.activeFocus)
        compare(page.contentY, 0)
        keyClick(Qt.Key_Tab)
        verify(findChild(page, "top").activeFocus)
        compare(page.contentY, 0)
        keyClick(Qt.Key_Tab)
        verify(edge.activeFocus)
        verify(page.contentY >= 30, "scrolled to show the control the keys reached: " + page.contentY)
    }

    // The walks of the pages list every stop: one without a name makes them fail.
    function test_aWalkListsANamelessStop() {
        const stops = createTemporaryObject(stopsComponent, test)
        const names = FocusWalk.walk(test, stops.Window.window, false)
        compare(names.length, 2, names)
        compare(names[0], "Named")
        verify(names[1].startsWith("(no name: "), names[1])
    }
}
