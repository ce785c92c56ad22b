import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// Buttons, the segmented control, the switch and the state word.
Column {
    spacing: 16
    Flow {
        width: parent.width
        spacing: 10
        EmberButton { title: "Neutral" }
        EmberButton { title: "Prominent"; prominent: true }
        EmberButton { title: "Remove"; destructive: true }
        EmberButton { title: "Both"; prominent: true; destructive: true }
        EmberButton { title: "Continue"; prominent: true; large: true; defaultAction: true; showsKey: true }
        EmberButton { title: "Large neutral"; large: true }
    }
    Row {
        spacing: 14
        EmberSegmented {
            options: [{ value: 1, label: "Day" }, { value: 7, label: "Week" }, { value: 30, label: "Month" }]
            selection: 7
        }
        EmberSegmented {
            enabled: false
            options: [{ value: "a", label: "Off" }, { value: "b", label: "On" }]
            selection: "b"
        }
    }
    Row {
        spacing: 14
        EmberToggle { isOn: true }
        EmberToggle { isOn: false }
        EmberToggle { isOn: true; enabled: false }
        EmberToggle { isOn: false; enabled: false }
    }
    Row {
        spacing: 18
        StateWord { level: "ok"; text: "Running" }
        StateWord { level: "off"; text: "Off" }
        StateWord { level: "todo"; text: "To allow" }
        StateWord { level: "broken"; text: "Can’t write" }
    }
    Row {
        spacing: 18
        TovrinLogo { size: 24 }
        TovrinLogo { size: 48 }
        TovrinLogo { size: 96 }
        FlameMark {
            width: 48
            height: 72
            fillColor: Ember.text3
        }
    }
    // The symbols on a line of their own, wrapped: none is cut at the scene's edge.
    Flow {
        width: parent.width
        spacing: 18
        Repeater {
            model: ["chevron.right", "return", "bolt.fill", "chart.xyaxis.line", "slider.horizontal.3",
                    "laptopcomputer", "power", "info.circle", "exclamationmark.triangle.fill",
                    "checkmark.circle.fill", "lock.fill"]
            Symbol {
                required property string modelData
                name: modelData
                size: 16
                color: Ember.text2
            }
        }
    }
}
