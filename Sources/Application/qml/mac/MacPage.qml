import QtQuick
import Tovrin.Bridge
import "../kit"

// The This Mac section: does the charge service do its job on this Mac, and
// the one button that fixes what is wrong; the six pieces of the checkup as
// lamps, the selected piece's detail, troubleshooting and the footer.
Item {
    id: root
    property var battery: null
    property var settings: null
    property var history: null
    property var updates: null
    property var loginItem: null
    property var checkup: null
    property var lock: null
    property string appVersion
    property var route: null
    // What the page does to the service and the system.
    property var actions: MacActions
    signal runSetupAgain()

    // The page's own state, from scratch each time it is built.
    property string selected: "service"
    property string copied: ""
    property bool confirmingPurge: false
    property var summary: actions.historySummary()
    readonly property var machine: actions.machine()

    readonly property var facts: ({
        writeError: settings ? settings.writeError : "",
        serviceError: settings ? settings.serviceError : "",
        serviceState: settings ? settings.serviceState : 7,
        gateVerified: settings ? settings.gateVerified : null,
        led: settings ? settings.led : true,
        ledSupported: settings ? settings.ledSupported : true,
        history: settings ? settings.history : true,
        migrating: settings ? settings.migrating : false,
        migrationFallback: settings ? settings.migrationFallback : false,
        serviceNeedsMigration: settings ? settings.serviceNeedsMigration : false,
        canReachService: settings ? settings.canReachService : false,
        limit: settings ? settings.limit : 80,
        daemonInstalled: settings ? settings.daemonInstalled : false,
        serviceNeedsApproval: settings ? settings.serviceNeedsApproval : false,
        daemonVersion: settings ? settings.daemonVersion : null,
        daemonUptime: settings ? settings.daemonUptime : null,
        chargeMode: settings ? settings.chargeMode : null,
        smcKeys: settings ? settings.smcKeys : [],
        dischargeSupported: settings ? settings.dischargeSupported : false,
        loginStatus: loginItem ? loginItem.status : "notRegistered",
        updatesAutomatic: updates ? updates.automatic : true,
        updateCritical: updates ? updates.critical : false,
        updateAvailable: updates ? updates.available : null,
        updateStatus: updateWords.status,
        updatesChecking: updates ? updates.checking : false,
        updatesUnreachable: updates ? updates.unreachable : false,
        lockActive: lock ? lock.active : false,
        macOSMajor: lock ? lock.macOSMajor : 0,
        manualInstaller: actions.manualInstaller,
        migrationCommand: actions.migrationCommand,
        historyDays: summary.days,
        historyBytes: summary.bytes,
        copied: copied,
        macName: machine.macName,
        macModel: machine.macModel,
        appVersion: machine.appVersion,
        build: machine.build
    })
    readonly property var updateWords: SettingsRules.updateWords({
        automatic: updates ? updates.automatic : true,
        critical: updates ? updates.critical : false,
        available: updates ? updates.available : null,
        unreachable: updates ? updates.unreachable : false,
        lastCheck: updates ? updates.lastCheck : null
    })
    readonly property var page: MacRules.page(facts)
    readonly property var trouble: MacRules.troubleshooting(facts)
    readonly property string firstProblem: page.firstProblem

    // The confirmation opens over the window the page is shown in.
    readonly property var hostWindow: Window.window
    function showConfirmation() {
        if (!confirmingPurge) confirmation.close()
        else if (hostWindow) confirmation.open()
    }
    onConfirmingPurgeChanged: showConfirmation()
    onHostWindowChanged: Qt.callLater(showConfirmation)
    onFirstProblemChanged: selected = MacRules.follow(selected, firstProblem)
    Component.onCompleted: {
        summary = actions.historySummary()
        selected = MacRules.follow(selected, firstProblem)
    }

    function run(action) {
        switch (action) {
        case "copyReport":
            actions.copyReport(settings)
            copied = "report"
            break
        case "install": actions.install(settings); break
        case "reinstall": actions.reinstall(settings); break
        case "approve": actions.openLoginItems(); break
        case "replace": actions.replace(settings); break
        case "openTerminal": actions.openTerminal(); break
        case "runSetup": root.runSetupAgain(); break
        case "checkUpdates":
            if (updates) {
                updates.checking = true
                updates.checkNow()
            }
            break
        }
    }

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width
        spacing: 12

        Item {
            id: header
            width: parent.width
            implicitHeight: Math.max(words.implicitHeight, fixButton.visible ? fixButton.height : 0) + 6
            Column {
                id: words
                x: 2
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                width: Math.min(580, header.width - 4 - (fixButton.visible ? fixButton.width + 20 : 0) - 8)
                spacing: 6
                PlainText {
                    objectName: "headline"
                    width: parent.width
                    text: root.page.headline
                    font: Typeface.words(30, Font.Bold, -0.9)
                    color: Ember.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                PlainText {
                    objectName: "subline"
                    width: parent.width
                    text: root.page.subline
                    font: Typeface.words(15, Font.Normal)
                    color: Ember.text2
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            EmberButton {
                id: fixButton
                objectName: "headFix"
                visible: !!root.page.headFix
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                title: root.page.headFix ? root.page.headFix.title : ""
                prominent: true
                large: true
                showsKey: true
                onAction: root.run(root.page.headFix.action)
            }
        }

        LampRow {
            objectName: "lamps"
            width: parent.width
            lamps: root.page.lamps
            details: root.page.details
            selected: root.selected
            onSelect: (piece) => root.selected = piece
        }

        PieceDetail {
            objectName: "detail"
            width: parent.width
            detail: root.page.details[root.selected] || ({})
            PieceControls {
                width: parent.width
                detail: root.page.details[root.selected] || ({})
                settings: root.settings
                loginItem: root.loginItem
                updates: root.updates
                command: root.actions.migrationCommand
                commandCopied: root.copied === "migration"
                onRun: (action) => root.run(action)
                onCopyCommand: {
                    Clipboard.copy(root.actions.migrationCommand)
                    root.copied = "migration"
                }
            }
        }

        DisclosureCard {
            objectName: "troubleshooting"
            width: parent.width
            title: qsTr("Troubleshooting")
            TroubleshootingRows {
                facts: root.trouble
                machine: root.machine
                onCopyReport: root.run("copyReport")
                onResetCounter: if (root.settings) root.settings.save({ resetStats: true })
                onRemove: root.actions.remove(root.settings)
                onAskToErase: root.confirmingPurge = true
            }
        }

        MacFooter {
            width: parent.width
            links: MacRules.links(root.actions.makerSite)
            onOpen: (address) => root.actions.openLink(address)
        }
    }

    EraseConfirmation {
        id: confirmation
        objectName: "confirmation"
        onClosed: root.confirmingPurge = false
        onErase: root.actions.eraseEverything(root.settings)
    }
}
