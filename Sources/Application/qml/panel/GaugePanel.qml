import QtQuick
import Tovrin.Bridge
import "../kit"

// The panel itself, 340 wide: the fix button when the checkup has one, the
// charge with its state line, the limit row with the gauge, top-up, the
// reading tiles and the footer.
Rectangle {
    id: panel
    required property var battery
    required property var settings
    required property var history
    required property var lock
    required property var checkup
    required property string appVersion
    signal openSection(string section)
    signal quit()

    readonly property int charge: PanelRules.shownCharge(settings.statusPct, battery.percentage)
    readonly property var state: PanelRules.state({
        lockActive: lock.active, macOSMajor: lock.macOSMajor, usesNative: lock.usesNative,
        serviceState: settings.serviceState, gateVerified: settings.gateVerified,
        statusHot: settings.statusHot, statusTemp: settings.statusTemp, statusTopUp: settings.statusTopUp,
        calPhase: settings.cal ? settings.cal.phase : "", enabled: settings.enabled, state: settings.state,
        discharge: settings.discharge, dischargeFailed: settings.dischargeFailed,
        statusPlugged: settings.statusPlugged, nativeFloor: settings.nativeFloor, limit: settings.limit,
        heldLimit: settings.heldLimit, batteryPlugged: battery.isPluggedIn,
        charge: charge
    })
    readonly property bool canChange: settings.canReachService && !lock.active

    width: 340
    implicitHeight: column.implicitHeight + 16 + 12
    color: Ember.screen

    // Said as the panel opens, with its first control: the charge and what it is doing.
    function sayOpening() {
        opening.text = ""
        opening.text = qsTr("%1, %2").arg(PanelRules.limitText(charge)).arg(state.text)
    }

    Column {
        id: column
        x: 16
        y: 16
        width: panel.width - 32
        spacing: 12

        Announcement {
            id: opening
            objectName: "openingWords"
        }
        // The checkup's suggested fix, only when it has one.
        Pressable {
            id: fix
            objectName: "fixButton"
            visible: panel.checkup !== null && panel.checkup.fixTitle.length > 0
            width: parent.width
            height: Math.max(38, fixTitle.implicitHeight)
            Shadow {
                radius: height / 2
                blur: 4
                offsetY: 3
                color: Qt.rgba(Ember.ember3.r, Ember.ember3.g, Ember.ember3.b, 0.35)
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Ember.ember
            }
            PlainText {
                id: fixTitle
                anchors.centerIn: parent
                text: panel.checkup ? panel.checkup.fixTitle : ""
                font: Typeface.words(14, Font.DemiBold)
                color: Ember.textOnEmber
                Accessible.ignored: true // the button reads it
            }
            // The fix runs on the models; showing This Mac is the panel's to do.
            function run() {
                if (panel.checkup.runFix()) panel.openSection("mac")
            }
            ring.shapeRadius: height / 2
            onActivated: fix.run()
            Accessible.role: Accessible.Button
            Accessible.name: fixTitle.text
        }

        // The charge and the state line.
        Item {
            width: parent.width
            height: Math.max(figure.height, chip.y + chip.height)
            // Read as one text: "61%".
            Row {
                id: figure
                spacing: 2
                FigureText {
                    id: number
                    objectName: "chargeFigure"
                    text: String(panel.charge)
                    font: Typeface.figures(54, Font.DemiBold, -1.5)
                    color: Ember.text
                    Accessible.ignored: true
                }
                PlainText {
                    y: number.baselineOffset - baselineOffset
                    text: "%"
                    font: Typeface.figures(24, Font.Medium)
                    color: Ember.text2
                    Accessible.ignored: true
                }
                Accessible.role: Accessible.StaticText
                Accessible.name: PanelRules.limitText(panel.charge)
            }
            StateChip {
                id: chip
                anchors.right: parent.right
                y: 8
                width: Math.min(implicitWidth, parent.width - figure.width - 8)
                state: panel.state
            }
        }

        // "Charge · limit", the limit, and the gauge that moves it.
        Column {
            width: parent.width
            spacing: 2
            Item {
                width: parent.width
                height: limitFigure.height
                PlainText {
                    y: limitFigure.baselineOffset - baselineOffset
                    text: qsTr("Charge · limit")
                    font: Typeface.words(12.5, Font.DemiBold)
                    color: Ember.text3
                }
                FigureText {
                    id: limitFigure
                    objectName: "limitFigure"
                    anchors.right: parent.right
                    text: PanelRules.limitText(panel.settings.limit)
                    font: Typeface.figures(15, Font.DemiBold)
                    color: Ember.text
                }
            }
            ChargeGauge {
                objectName: "chargeGauge"
                width: parent.width
                charge: panel.charge
                limit: panel.settings.limit
                enabled: panel.settings.enabled && panel.canChange
                onMoved: (limit) => panel.settings.limit = limit
                onEnded: panel.settings.save({})
            }
        }

        TopUpRow {
            width: parent.width
            settings: panel.settings
            canChange: panel.canChange
        }

        PanelReadings {
            width: parent.width
            tiles: PanelRules.tiles({
                healthPercent: panel.battery.healthPercent,
                batteryTemperature: panel.battery.temperatureCelsius,
                statusTemperature: panel.settings.statusTemp,
                cycleCount: panel.battery.cycleCount,
                todaySamples: panel.history ? panel.history.todaySamples : null,
                todayAtFull: panel.history ? panel.history.todayAtFull : ""
            })
        }

        // The footer reaches 6.5 into the right margin, so its last button lines up with the edge.
        PanelFooter {
            objectName: "panelFooter"
            width: parent.width + 6.5
            level: panel.checkup ? panel.checkup.level : "ok"
            summary: panel.checkup ? panel.checkup.summary : ""
            appVersion: panel.appVersion
            onOpenSection: (section) => panel.openSection(section)
            onQuit: panel.quit()
        }
    }
}
