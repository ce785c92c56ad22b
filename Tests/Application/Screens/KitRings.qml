import QtQuick
import "qrc:/kit"
import "qrc:/settings"
import "qrc:/panel"
import "qrc:/onboarding"

// Every control that takes the keys with its focus ring shown, in each of its
// states, on the page and on a card: the ring must stand out from all of them.
Column {
    id: rings
    spacing: 14

    component Controls: Column {
        spacing: 14
        Flow {
            width: parent.width
            spacing: 12
            EmberButton { title: "Neutral" }
            EmberButton { title: "Prominent"; prominent: true }
            EmberButton { title: "Remove"; destructive: true }
            EmberButton { title: "Continue"; prominent: true; large: true; defaultAction: true; showsKey: true }
        }
        Row {
            spacing: 16
            EmberToggle { isOn: true }
            EmberToggle { isOn: false }
            EmberSegmented {
                options: [{ value: 1, label: "Week" }, { value: 2, label: "Month" }]
                selection: 1
            }
            AdviceSegmented {
                options: [{ value: 1, label: "60%" }, { value: 2, label: "75%", recommended: true }]
                selection: 2
            }
        }
        Row {
            spacing: 16
            PopChoice {
                options: [{ value: 1, label: "2.0 s" }]
                selection: 1
            }
            InlineLink { title: "Check" }
            PanelIconButton { icon: "power"; help: "Quit" }
        }
        Row {
            spacing: 16
            ProfileCard {
                width: 150
                selected: true
                profile: ({ title: "Balanced", range: "60–80%", detail: "Picked", icon: "leaf" })
            }
            ProfileCard {
                width: 150
                profile: ({ title: "Plugged in", range: "70–90%", detail: "Not picked", icon: "bolt.fill" })
            }
        }
        ChargeGauge {
            width: 300
            charge: 62
            limit: 80
        }
        RestingBar {
            width: 300
            limit: 80
        }
    }

    Controls { width: parent.width }
    Surface {
        width: parent.width
        height: onCard.implicitHeight + 36
        Controls {
            id: onCard
            x: 18
            y: 18
            width: parent.width - 36
        }
    }

    // Every ring at once, as the keys show one at a time.
    function showRings(item) {
        if (item.objectName === "focusRing") item.visible = true
        for (let i = 0; i < item.children.length; ++i) showRings(item.children[i])
    }
    Component.onCompleted: showRings(rings)
}
