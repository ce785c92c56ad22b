import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// Every palette colour with its name.
Flow {
    spacing: 8
    Repeater {
        model: ["bg", "screen", "well", "raised", "text", "text2", "text3", "hair", "track", "zone", "ring",
                "shade", "tile", "card", "ember", "ember3", "mint", "pro", "stop", "emberText", "mintText",
                "proText", "danger", "textOnEmber", "goldInk"]
        Column {
            required property string modelData
            spacing: 3
            Rectangle {
                width: 92
                height: 36
                radius: 8
                color: Ember[modelData]
                border.width: 1
                border.color: Ember.hair
            }
            PlainText {
                text: modelData
                font: Typeface.words(11, Font.Medium)
                color: Ember.text2
            }
        }
    }
    Column {
        spacing: 3
        Rectangle {
            width: 92
            height: 36
            radius: 8
            gradient: EmberGradient {}
        }
        PlainText {
            text: "emberGradient"
            font: Typeface.words(11, Font.Medium)
            color: Ember.text2
        }
    }
}
