import QtQuick
import Tovrin.Bridge
import "../kit"

// The service word (and the version while there is room), then the buttons to
// the main window's sections and Quit. A dot on This Mac asks for attention.
Item {
    id: root
    property string level: "ok"
    property string summary
    property string appVersion
    signal openSection(string section)
    signal quit()

    readonly property var word: PanelRules.footer(level, summary)
    implicitHeight: 10 + buttons.implicitHeight

    RowDivider {
        width: parent.width
        anchors.top: parent.top
    }
    Row {
        id: lead
        y: 10
        height: buttons.height
        readonly property bool versionFits: state.implicitWidth + version.implicitWidth
                                            <= root.width - buttons.width - 8 - 4
        StateWord {
            id: state
            objectName: "footerWord"
            anchors.verticalCenter: parent.verticalCenter
            level: root.level
            text: root.word.word
        }
        Item {
            id: version
            visible: lead.versionFits
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 10 + versionFigure.width
            implicitHeight: versionFigure.height
            width: implicitWidth
            height: implicitHeight
            FigureText {
                id: versionFigure
                x: 10
                text: "v" + root.appVersion
                font: Typeface.figures(12, Font.DemiBold)
                color: Ember.text3
            }
            Help { text: "Tovrin " + root.appVersion }
        }
    }
    Row {
        id: buttons
        y: 10
        anchors.right: parent.right
        spacing: 4
        PanelIconButton {
            icon: "chart.xyaxis.line"
            help: qsTr("Today")
            onAction: root.openSection("today")
        }
        PanelIconButton {
            icon: "slider.horizontal.3"
            help: qsTr("Settings")
            shortcut: ","
            onAction: root.openSection("settings")
        }
        PanelIconButton {
            icon: "laptopcomputer"
            help: qsTr("This Mac")
            onAction: root.openSection("mac")
            Rectangle {
                objectName: "attentionDot"
                visible: root.word.dot !== "none"
                // A 7 pt dot 3 pt in from the top trailing corner; its 2 pt ring
                // is stroked on the edge, half outside.
                x: parent.width - 3 - 7 - 1
                y: 3 - 1
                width: 9
                height: 9
                radius: 4.5
                color: root.word.dot === "broken" ? Ember.stop : Ember.pro
                border.width: 2
                border.color: Ember.screen
            }
        }
        PanelIconButton {
            icon: "power"
            help: qsTr("Quit Tovrin")
            shortcut: "Q"
            onAction: root.quit()
        }
    }
}
