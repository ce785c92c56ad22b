import QtQuick
import Tovrin.Bridge
import "../kit"

// The reading tiles, two rows of two, with hairlines between them and around.
Item {
    id: root
    property var tiles: []

    implicitHeight: rows.implicitHeight

    Column {
        id: rows
        width: root.width
        Repeater {
            model: Math.ceil(root.tiles.length / 2)
            Column {
                id: tileRow
                required property int index
                width: rows.width
                RowDivider {
                    visible: tileRow.index > 0
                    width: parent.width
                }
                Row {
                    id: cells
                    readonly property var members: root.tiles.slice(tileRow.index * 2, tileRow.index * 2 + 2)
                    width: parent.width
                    Repeater {
                        model: cells.members
                        Row {
                            id: cell
                            required property var modelData
                            required property int index
                            readonly property real share: (cells.width - (cells.members.length - 1))
                                                          / cells.members.length
                            // Whole points: the hairlines and the box's border then meet on
                            // the same pixels (a fractional row let the middle one run past).
                            height: Math.ceil(tile.implicitHeight)
                            Rectangle {
                                visible: cell.index > 0
                                width: 1
                                height: parent.height
                                color: Ember.hair
                            }
                            // A tile reads as one line, its title and its value.
                            Column {
                                id: tile
                                objectName: "tile"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: qsTr("%1, %2").arg(cell.modelData.title).arg(cell.modelData.value)
                                width: cell.share
                                topPadding: 9
                                bottomPadding: 9
                                leftPadding: 12
                                rightPadding: 12
                                spacing: 1
                                PlainText {
                                    text: cell.modelData.title
                                    font: Typeface.words(12.5, Font.DemiBold)
                                    color: Ember.text3
                                    Accessible.ignored: true
                                }
                                FigureText {
                                    objectName: "tileValue"
                                    text: cell.modelData.value
                                    font: Typeface.figures(19, Font.DemiBold)
                                    color: cell.modelData.accent ? Ember.mintText : Ember.text
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Ember.hair
    }
}
