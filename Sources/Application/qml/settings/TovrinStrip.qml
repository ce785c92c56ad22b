import QtQuick
import Tovrin.Bridge
import "../kit"

// The application's own settings in one rounded strip: history kept, start
// at login, automatic update checks. Only the history cell needs the charge
// service; the other two always work.
Item {
    id: strip
    property var settings: null
    property var loginItem: null
    property var updates: null

    readonly property bool reachable: settings ? settings.canReachService : false
    readonly property real cellWidth: (width - 2) / 3
    readonly property real rowHeight: Math.max(history.implicitHeight, startup.implicitHeight,
                                               updatesCell.implicitHeight)

    implicitHeight: rowHeight

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Ember.screen
        border.width: 1
        border.color: Ember.ring
    }

    SettingCard {
        id: history
        objectName: "historyCell"
        width: strip.cellWidth
        height: strip.rowHeight
        readonly property bool on: strip.settings ? strip.settings.history : false
        boxed: false
        icon: "clock.arrow.circlepath"
        title: qsTr("History")
        help: qsTr("One reading a minute at most, and only when something changes. It feeds the journal and the long memory, and never leaves this Mac.")
        detailText: on ? "" : qsTr("Off", "tile.history.off")
        trailing: EmberToggle {
            objectName: "historySwitch"
            isOn: history.on
            enabled: strip.reachable
            onFlipped: (on) => { strip.settings.history = on; strip.settings.save({}) }
            Accessible.name: history.title
        }
        Row {
            visible: history.on
            spacing: 8
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Kept", "history.kept")
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
            }
            PopChoice {
                objectName: "retentionChoice"
                anchors.verticalCenter: parent.verticalCenter
                options: SettingsRules.retentionOptions()
                selection: SettingsRules.retentionSelection(strip.settings ? strip.settings.historyDays : 365)
                enabled: strip.reachable
                onPicked: (value) => { strip.settings.historyDays = value; strip.settings.save({}) }
                Accessible.name: qsTr("Keep for")
            }
        }
    }
    StripDivider {
        x: strip.cellWidth
        height: strip.rowHeight
    }
    SettingCard {
        id: startup
        objectName: "startupCell"
        x: strip.cellWidth + 1
        width: strip.cellWidth
        height: strip.rowHeight
        readonly property var loginState: SettingsRules.startupDetail(strip.loginItem ? strip.loginItem.status : "",
                                                                   strip.loginItem ? strip.loginItem.error : "")
        boxed: false
        icon: "arrow.right.square"
        title: qsTr("Startup")
        help: qsTr("Tovrin comes back to the menu bar when you turn the Mac on. No Dock icon, no window. Your limit holds even without it: the charge service doesn’t need the app.")
        detailText: loginState.kind === "approval" ? "" : loginState.text
        detailColor: loginState.kind === "error" ? Ember.danger : Ember.text3
        trailing: EmberToggle {
            objectName: "startupSwitch"
            isOn: strip.loginItem ? strip.loginItem.status === "enabled" : false
            onFlipped: (on) => strip.loginItem.set(on)
            Accessible.name: startup.title
        }
        Row {
            visible: startup.loginState.kind === "approval"
            spacing: 6
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: startup.loginState.text
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: "·"
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
                Accessible.ignored: true
            }
            InlineLink {
                objectName: "openLoginItems"
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("Open")
                onClicked: strip.settings.service.openLoginItems()
            }
        }
    }
    StripDivider {
        x: 2 * strip.cellWidth + 1
        height: strip.rowHeight
    }
    SettingCard {
        id: updatesCell
        objectName: "updatesCell"
        x: 2 * strip.cellWidth + 2
        width: strip.cellWidth
        height: strip.rowHeight
        readonly property bool checking: strip.updates ? strip.updates.checking : false
        readonly property var words: SettingsRules.updateWords(strip.updates ? {
            automatic: strip.updates.automatic, critical: strip.updates.critical,
            available: strip.updates.available, unreachable: strip.updates.unreachable,
            lastCheck: strip.updates.lastCheck
        } : {})
        // One line while it fits, else the link under the words.
        readonly property bool oneLine: shortWords.implicitWidth + 6 + dot.implicitWidth + 6
                                        + checkLink.implicitWidth <= width - 16 - 16 - 25
        boxed: false
        icon: "arrow.down.to.line"
        title: qsTr("Updates")
        help: SettingsRules.updatesHelp(words.status, strip.updates ? strip.updates.feedHost : "")
        trailing: EmberToggle {
            objectName: "updatesSwitch"
            isOn: strip.updates ? strip.updates.automatic : false
            onFlipped: (on) => strip.updates.automatic = on
            Accessible.name: updatesCell.title
        }
        Item {
            width: parent.width
            height: updatesCell.oneLine ? Math.max(shortWords.implicitHeight, checkLink.implicitHeight)
                                        : shortWords.implicitHeight + 2 + checkLink.implicitHeight
            PlainText {
                id: shortWords
                objectName: "updateWords"
                anchors.verticalCenter: updatesCell.oneLine ? parent.verticalCenter : undefined
                width: Math.min(implicitWidth, parent.width)
                elide: Text.ElideRight
                text: updatesCell.words.short
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
            }
            PlainText {
                id: dot
                visible: updatesCell.oneLine
                x: shortWords.width + 6
                anchors.verticalCenter: parent.verticalCenter
                text: "·"
                font: Typeface.words(12.5, Font.Normal)
                color: Ember.text3
                Accessible.ignored: true
            }
            InlineLink {
                id: checkLink
                objectName: "checkLink"
                x: updatesCell.oneLine ? dot.x + dot.implicitWidth + 6 : 0
                y: updatesCell.oneLine ? (parent.height - height) / 2 : shortWords.implicitHeight + 2
                title: SettingsRules.checkLink(updatesCell.checking)
                enabled: !updatesCell.checking
                onClicked: strip.updates.checkNow()
            }
        }
    }
}
