import QtQuick
import "qrc:/kit"
import "qrc:/panel"
import "qrc:/settings"
import "qrc:/onboarding"

// Every control of the kit that takes a press, in two rows: the first
// enabled, the second disabled as its hosts disable it. Each control is named
// after its row ("Button (enabled)", "Button (disabled)"); every press that
// reaches a control's host is written to the "Pressed" line, which a screen
// reader reads.
Column {
    id: page
    property string title: "Kit presses"
    property var pressed: []
    function press(what) { pressed = pressed.concat([what]) }

    padding: 20
    spacing: 16

    Repeater {
        model: ["enabled", "disabled"]
        Row {
            id: row
            required property string modelData
            function named(what) { return what + " (" + modelData + ")" }
            readonly property bool on: modelData === "enabled"
            spacing: 12

            EmberButton {
                enabled: row.on
                title: row.named("Button")
                defaultAction: true
                onAction: page.press(title)
            }
            PanelIconButton {
                enabled: row.on
                icon: "doc.on.doc"
                help: row.named("Icon button")
                shortcut: row.on ? "E" : "D"
                onAction: page.press(help)
            }
            EmberToggle {
                enabled: row.on
                Accessible.name: row.named("Switch")
                onFlipped: page.press(Accessible.name)
            }
            EmberSegmented {
                enabled: row.on
                options: [{ value: 1, label: row.named("Segment") }]
                onPicked: page.press(row.named("Segment"))
            }
            AdviceSegmented {
                enabled: row.on
                options: [{ value: 1, label: row.named("Advice"), recommended: false, help: "" }]
                onPicked: page.press(row.named("Advice"))
            }
            InlineLink {
                enabled: row.on
                title: row.named("Link")
                onClicked: page.press(title)
            }
            PopChoice {
                id: choice
                enabled: row.on
                options: [{ value: 1, label: row.named("Option") }]
                selection: 0
                Accessible.name: row.named("Choice")
                onPicked: page.press(row.named("Option"))
                // The menu opening is the press.
                Component.onCompleted: {
                    for (let i = 0; i < resources.length; ++i)
                        if (resources[i].objectName === "popChoiceMenu")
                            resources[i].aboutToShow.connect(() => page.press(choice.Accessible.name))
                }
            }
            DisclosureCard {
                enabled: row.on
                width: 150
                title: row.named("Card")
                onOpenChanged: page.press(title)
            }
            ProfileCard {
                enabled: row.on
                width: 150
                profile: ({ title: row.named("Profile"), range: "80%", detail: "", icon: "leaf", recommended: false })
                onChosen: page.press(profile.title)
            }
            ChargeGauge {
                enabled: row.on
                width: 150
                charge: 50
                limit: 80
                onMoved: page.press(row.named("Gauge"))
            }
            RestingBar {
                width: 150
                // Its host keeps it enabled, for the pointer's hover, and says whether it takes changes.
                changeable: row.on
                onMoved: page.press(row.named("Bar"))
            }
        }
    }
    // A control disabled while a screen reader looks on.
    Row {
        spacing: 12
        EmberButton {
            title: "Lights out"
            onAction: lamp.enabled = false
        }
        EmberButton {
            id: lamp
            title: "Lamp"
        }
    }
    PlainText {
        text: "Pressed: " + page.pressed.join(", ")
    }
}
