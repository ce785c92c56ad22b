import QtQuick
import QtQuick.Shapes
import Tovrin.Bridge
import "qrc:/kit"

// The charge of a span as a filled line, the temperature on its own scale,
// the plugged-in bands, the dashed limit and, under the pointer, a readout.
// Every position comes from JournalRules; this file only draws.
Item {
    id: root
    property var series: null
    property int limit: 80
    property var axis: []
    property real plotHeight: 210
    property string summary
    // The hover location in the plot's coordinates; null when the pointer is elsewhere.
    property var pointer: hover.hovered ? hover.point.position : null
    readonly property alias plot: plot
    readonly property var shown: pointer !== null && pointer !== undefined
                                 ? JournalRules.readout(series, pointer.x, plot.width, plot.height) : ({})

    implicitHeight: plotHeight + 22
    Accessible.role: Accessible.Chart
    Accessible.name: summary

    Row {
        id: plotRow
        width: parent.width
        height: root.plotHeight
        spacing: 6

        Item {
            id: percentColumn
            width: 26
            height: parent.height
            Repeater {
                model: JournalRules.percentScale(percentColumn.height)
                PlainText {
                    Accessible.ignored: true // the chart reads as one element
                    required property var modelData
                    width: percentColumn.width
                    y: modelData.y - height / 2
                    horizontalAlignment: Text.AlignRight
                    text: modelData.text
                    font: Typeface.figures(10.5, Font.Medium)
                    color: Ember.text3
                }
            }
        }

        Item {
            id: plot
            objectName: "plot"
            width: Math.max(plotRow.width - 26 - 30 - 2 * plotRow.spacing, 0)
            height: parent.height
            readonly property var shape: JournalRules.plot(root.series, root.limit, root.axis, width, height)

            Repeater {
                model: plot.shape.bands
                Rectangle {
                    required property var modelData
                    x: modelData.x
                    width: modelData.width
                    height: plot.height
                    color: Ember.zone
                }
            }
            Repeater {
                model: [0.25, 0.5, 0.75]
                Rectangle {
                    required property real modelData
                    y: modelData * plot.height
                    width: plot.width
                    height: 1
                    color: Ember.hair
                }
            }
            Repeater {
                model: plot.shape.guides
                Rectangle {
                    required property real modelData
                    x: modelData
                    width: 1
                    height: plot.height
                    color: Ember.hair
                }
            }
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Ember.text3
                    strokeWidth: 1.2
                    fillColor: "transparent"
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [3 / 1.2, 4 / 1.2]
                    capStyle: ShapePath.FlatCap
                    joinStyle: ShapePath.MiterJoin
                    startX: 0
                    startY: plot.shape.limitY
                    PathLine { x: plot.width; y: plot.shape.limitY }
                }
            }
            Shape {
                objectName: "lines"
                visible: plot.shape.lines
                anchors.fill: parent
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0; x2: 0; y2: plot.height
                        GradientStop { position: 0; color: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.24) }
                        GradientStop { position: 1; color: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0) }
                    }
                    PathPolyline { path: plot.shape.area || [] }
                }
                ShapePath {
                    strokeColor: Ember.ember
                    strokeWidth: 2.4
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathPolyline { path: plot.shape.charge || [] }
                }
                ShapePath {
                    strokeColor: Qt.rgba(Ember.text2.r, Ember.text2.g, Ember.text2.b, 0.75)
                    strokeWidth: 1.4
                    fillColor: "transparent"
                    capStyle: ShapePath.FlatCap
                    joinStyle: ShapePath.RoundJoin
                    PathPolyline { path: plot.shape.temperature || [] }
                }
            }
            Rectangle {
                objectName: "latestDot"
                visible: plot.shape.dot !== null && plot.shape.dot !== undefined
                x: visible ? plot.shape.dot.x - 3.5 : 0
                y: visible ? plot.shape.dot.y - 3.5 : 0
                width: 7
                height: 7
                radius: 3.5
                color: Ember.ember
            }
            // On the card's own fill: no gridline or limit runs through the words.
            Rectangle {
                objectName: "emptyMessage"
                visible: !plot.shape.lines
                anchors.centerIn: parent
                width: Math.min(emptyText.implicitWidth + 24, plot.width)
                height: emptyText.implicitHeight + 12
                radius: height / 2
                color: Ember.screen
                PlainText {
                    id: emptyText
                    Accessible.ignored: true
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, plot.width - 24)
                    elide: Text.ElideRight
                    text: qsTr("Not enough readings yet to draw the day")
                    font: Typeface.words(13, Font.Normal)
                    color: Ember.text3
                }
            }

            Item {
                id: readout
                objectName: "readout"
                visible: root.shown.x !== undefined
                anchors.fill: parent
                Rectangle {
                    x: readout.visible ? root.shown.x : 0
                    width: 1
                    height: plot.height
                    color: Qt.rgba(Ember.text3.r, Ember.text3.g, Ember.text3.b, 0.55)
                }
                Rectangle {
                    x: readout.visible ? root.shown.x - 5 : 0
                    y: readout.visible ? root.shown.y - 5 : 0
                    width: 10
                    height: 10
                    radius: 5
                    color: Ember.ember
                    border.width: 2
                    border.color: Ember.raised
                }
                Rectangle {
                    id: box
                    objectName: "readoutBox"
                    readonly property var place: readout.visible
                                                 ? JournalRules.readoutBox(root.shown.x, root.shown.y, plot.width, plot.height, width)
                                                 : ({ left: 0, centreY: 0 })
                    x: place.left
                    y: place.centreY - height / 2
                    width: boxRow.implicitWidth + 20
                    height: boxRow.implicitHeight + 12
                    radius: 8
                    color: Ember.raised
                    border.width: 1
                    border.color: Ember.hair
                    Row {
                        id: boxRow
                        anchors.centerIn: parent
                        spacing: 8
                        PlainText {
                            Accessible.ignored: true
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.shown.time || ""
                            font: Typeface.figures(12, Font.Medium)
                            color: Ember.text2
                        }
                        PlainText {
                            Accessible.ignored: true
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.shown.percent || ""
                            font: Typeface.figures(14, Font.Bold)
                            color: Ember.text
                        }
                        PlainText {
                            Accessible.ignored: true
                            anchors.verticalCenter: parent.verticalCenter
                            visible: text.length > 0
                            text: root.shown.temperature || ""
                            font: Typeface.figures(12, Font.Medium)
                            color: Ember.text2
                        }
                    }
                }
            }
            HoverHandler { id: hover }
            // The baseline under the plot belongs to the plot: drawn by an item of its
            // own, the software renderer's partial repaints of the plot (the crosshair,
            // a new range) cleared its pixel row without drawing it again.
            Rectangle {
                objectName: "baseline"
                y: plot.height
                width: plot.width
                height: 1
                color: Ember.hair
            }
        }

        Item {
            id: temperatureColumn
            width: 30
            height: parent.height
            Repeater {
                model: JournalRules.temperatureScale(temperatureColumn.height)
                PlainText {
                    Accessible.ignored: true
                    required property var modelData
                    width: temperatureColumn.width
                    y: modelData.y - height / 2
                    text: modelData.text
                    font: Typeface.figures(10.5, Font.Medium)
                    color: Ember.text3
                }
            }
        }
    }

    Item {
        id: axisRow
        objectName: "axisRow"
        x: 32
        y: root.plotHeight + 6
        width: plot.width
        height: 16
        Repeater {
            model: JournalRules.axisLabels(root.axis, axisRow.width)
            PlainText {
                Accessible.ignored: true
                required property var modelData
                objectName: "axisLabel"
                x: modelData.x - width / 2
                y: (axisRow.height - height) / 2
                width: 80
                horizontalAlignment: modelData.align === "leading" ? Text.AlignLeft
                                   : modelData.align === "trailing" ? Text.AlignRight : Text.AlignHCenter
                text: modelData.text
                font: Typeface.figures(11, Font.Medium)
                color: Ember.text3
            }
        }
    }
}
