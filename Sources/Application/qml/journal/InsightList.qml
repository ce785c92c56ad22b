import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// The insight cards of a report, one row each, on one card; nothing at all
// without insights.
Item {
    id: root
    property var insights: [] // [{icon, title, body}]

    visible: insights.length > 0
    implicitHeight: visible ? card.height : 0

    Surface {
        id: card
        width: root.width
        height: rows.implicitHeight
        Column {
            id: rows
            width: card.width
            Repeater {
                model: root.insights
                Column {
                    id: entry
                    required property var modelData
                    required property int index
                    width: rows.width
                    RowDivider {
                        visible: entry.index > 0
                        width: parent.width
                    }
                    Item {
                        objectName: "insight"
                        width: parent.width
                        implicitHeight: words.implicitHeight + 26
                        Accessible.role: Accessible.StaticText
                        Accessible.name: entry.modelData.title
                        Accessible.description: entry.modelData.body
                        Item {
                            x: 18
                            y: 13 + title.baselineOffset - 13
                            width: 16
                            height: 16
                            Symbol {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: entry.modelData.icon
                                size: 13
                                color: Ember.text3
                            }
                        }
                        Column {
                            id: words
                            x: 18 + 16 + 12
                            y: 13
                            width: parent.width - x - 18
                            spacing: 2
                            PlainText {
                                id: title
                                width: parent.width
                                text: entry.modelData.title
                                font: Typeface.words(14.5, Font.Bold)
                                color: Ember.text
                                wrapMode: Text.Wrap
                            }
                            PlainText {
                                width: parent.width
                                text: entry.modelData.body
                                font: Typeface.words(13.5, Font.Normal)
                                lineSpacing: 2
                                color: Ember.text2
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
}
