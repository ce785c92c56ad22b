import QtQuick
import Tovrin.Bridge
import "../kit"

// The six lamps, sharing the row equally, on a card. To the keys, as the
// window's own tabs, a list of tabs that is one Tab stop, the selected lamp;
// Left and Right select the next one along. Each lamp says what its piece's
// detail explains, so that choosing it is heard.
Surface {
    id: root
    property var lamps: []
    // The pieces' details, by piece.
    property var details: ({})
    property string selected
    signal select(string piece)

    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Checkup")

    function step(from, by) {
        const to = Keyboard.neighbour(from, repeater.count, by)
        const lamp = repeater.itemAt(to)
        if (!lamp || to === from) return
        root.select(lamp.reading.piece)
        lamp.forceActiveFocus(Qt.TabFocusReason)
    }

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
        // Made again only when their number changes, not as the facts do: a
        // lamp keeps the keys while its word changes.
        Repeater {
            id: repeater
            model: root.lamps.length
            Lamp {
                required property int index
                objectName: "lamp-" + reading.piece
                width: row.lampWidth
                height: root.tallest
                reading: root.lamps[index] || ({})
                selected: reading.piece === root.selected
                activeFocusOnTab: selected || activeFocus
                onAction: root.select(reading.piece)
                Keys.onLeftPressed: root.step(index, -1)
                Keys.onRightPressed: root.step(index, +1)
                Accessible.description: (root.details[reading.piece] || {}).explanation || ""
            }
        }
    }
}
