import QtQuick
import Tovrin.Bridge
import "../kit"

// The limit card: the figure, its profile line and the switch on the left;
// the resting bar and the profile and resting-range choices on the right.
// Every change is written to the settings and saved at once, except the bar's
// drag, which is saved when the drag ends.
Surface {
    id: hero
    property var settings: null
    property var lock: null

    readonly property bool locked: lock ? lock.active : false
    readonly property bool usesNative: lock ? lock.usesNative : false
    readonly property int macOSMajor: lock ? lock.macOSMajor : 0
    readonly property bool reachable: settings ? settings.canReachService : false
    readonly property bool limiting: settings ? settings.enabled : true
    readonly property int limit: settings ? settings.limit : 80
    readonly property bool canChange: reachable && !locked
    readonly property int rest: usesNative ? 5 : (settings ? settings.hysteresis : 5)

    function write(property, value) {
        settings[property] = value
        settings.save({})
    }

    function pickProfile(value) {
        const from = limit
        write("limit", value)
        if (limit === from || Motion.reduced || !limiting) return
        outgoing.text = String(from)
        roll.direction = limit > from ? 1 : -1
        roll.restart()
    }

    radius: 22
    fill: Ember.screen
    implicitHeight: columns.implicitHeight + 36

    Row {
        id: columns
        x: 24
        y: 18
        width: hero.width - 48
        spacing: 30

        Column {
            id: left
            width: 200
            Row {
                spacing: 7
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "bolt.fill"
                    size: 12
                    color: Ember.text2
                }
                PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Charge limit")
                    font: Typeface.words(13, Font.DemiBold)
                    color: Ember.text2
                }
            }
            Item {
                width: 1
                height: hero.limiting ? 8 : 14
            }
            Row {
                visible: hero.limiting
                spacing: 2
                // The figure rolls up or down to a chosen profile; a drag changes it at once.
                Item {
                    id: figureBox
                    width: figure.implicitWidth
                    height: figure.implicitHeight
                    clip: roll.running
                    PlainText {
                        id: outgoing
                        visible: roll.running
                        font: figure.font
                        color: Ember.text
                        Accessible.ignored: true
                    }
                    PlainText {
                        id: figure
                        objectName: "limitFigure"
                        text: String(hero.limit)
                        font: Typeface.figures(60, Font.DemiBold, -1.5)
                        color: Ember.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text + "%"
                    }
                    ParallelAnimation {
                        id: roll
                        property real direction: 1
                        NumberAnimation {
                            target: figure
                            property: "y"
                            from: roll.direction * figure.height
                            to: 0
                            duration: 340
                            easing.type: Easing.OutCubic
                        }
                        NumberAnimation {
                            target: outgoing
                            property: "y"
                            from: 0
                            to: -roll.direction * figure.height
                            duration: 340
                            easing.type: Easing.OutCubic
                        }
                    }
                }
                PlainText {
                    y: figure.baselineOffset - baselineOffset
                    text: "%"
                    font: Typeface.figures(26, Font.Medium)
                    color: Ember.text2
                    Accessible.ignored: true
                }
            }
            PlainText {
                objectName: "limitOff"
                visible: !hero.limiting
                text: SettingsRules.limitOff()
                font: Typeface.words(44, Font.Light, -0.8)
                color: Ember.text
            }
            Item {
                width: 1
                height: 6
            }
            PlainText {
                objectName: "limitDescription"
                width: parent.width
                height: Math.max(38, implicitHeight)
                verticalAlignment: Text.AlignTop
                wrapMode: Text.Wrap
                text: SettingsRules.limitDescription(hero.limiting, hero.limit)
                font: Typeface.words(13.5, Font.Normal)
                color: Ember.text2
            }
            Item {
                width: 1
                height: 8
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Ember.hair
            }
            Item {
                width: 1
                height: 10
            }
            Item {
                width: parent.width
                height: Math.max(switchLabel.implicitHeight, limitSwitch.height)
                Help {
                    text: SettingsRules.limitSwitchHelp()
                    control: limitSwitch
                }
                PlainText {
                    id: switchLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Limit charging")
                    font: Typeface.words(13, Font.DemiBold)
                    color: Ember.text2
                }
                EmberToggle {
                    id: limitSwitch
                    objectName: "limitSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: hero.canChange
                    isOn: hero.limiting
                    onFlipped: (on) => hero.write("enabled", on)
                    Accessible.name: qsTr("Limit charging")
                }
            }
        }

        Column {
            id: right
            objectName: "heroRight"
            width: columns.width - left.width - columns.spacing
            topPadding: 28
            opacity: hero.limiting ? 1 : 0.4

            RestingBar {
                objectName: "restingBar"
                width: parent.width
                limit: hero.limit
                rest: hero.rest
                changeable: hero.limiting && hero.canChange
                opacity: hero.canChange ? 1 : 0.5
                onMoved: (limit) => hero.settings.limit = limit
                onEnded: hero.settings.save({})
            }
            Item {
                width: 1
                height: 14
            }
            Row {
                spacing: 26
                Column {
                    spacing: 6
                    PlainText {
                        text: qsTr("Profile")
                        font: Typeface.words(12, Font.DemiBold)
                        color: Ember.text3
                    }
                    AdviceSegmented {
                        objectName: "profileChoice"
                        options: SettingsRules.profileOptions()
                        selection: SettingsRules.profileSelection(hero.limit)
                        enabled: hero.limiting && hero.canChange
                        onPicked: (value) => hero.pickProfile(value)
                        Accessible.name: qsTr("Profile")
                    }
                }
                Item {
                    objectName: "restingField"
                    implicitWidth: restingField.implicitWidth
                    implicitHeight: restingField.implicitHeight
                    readonly property string help: SettingsRules.restingHelp(hero.usesNative, hero.macOSMajor,
                                                                             hero.limit)
                    Help {
                        text: parent.help
                        control: restingChoice
                    }
                    Column {
                        id: restingField
                        spacing: 6
                        PlainText {
                            text: SettingsRules.restingField()
                            font: Typeface.words(12, Font.DemiBold)
                            color: Ember.text3
                        }
                        AdviceSegmented {
                            id: restingChoice
                            objectName: "restingChoice"
                            options: SettingsRules.restingOptions(hero.limit)
                            selection: hero.rest
                            enabled: hero.limiting && hero.canChange && !hero.usesNative
                            onPicked: (value) => hero.write("hysteresis", value)
                            Accessible.name: SettingsRules.restingField()
                        }
                    }
                }
            }
        }
    }
}
