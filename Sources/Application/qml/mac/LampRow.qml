import QtQuick
import "../kit"

// The six lamps, sharing the row equally, on a card.
Surface {
    id: root
    property var lamps: []
    property string selected
    signal select(string piece)

    radius: 20
    fill: Ember.screen
    implicitHeight: tallest + 32

    // Every lamp as tall as the tallest.
    readonly property real tallest: {
        let most = 0
        for (let i = 0; i < repeater.count; ++i) {
            const lamp = repeater.itemAt(i)
            if (lamp) most = Math.max(most, lamp.implicitHeight)
        }
        return most
    }

    Row {
        id: row
        x: 14
        y: 16
        width: root.width - 28
        spacing: 6
        readonly property real lampWidth: (width - spacing * Math.max(0, root.lamps.length - 1))
                                          / Math.max(1, root.lamps.length)
        Repeater {
            id: repeater
            model: root.lamps
            Lamp {
                objectName: "lamp-" + modelData.piece
                width: row.lampWidth
                height: root.tallest
                reading: modelData
                selected: modelData.piece === root.selected
                onAction: root.select(modelData.piece)
            }
        }
    }
}
