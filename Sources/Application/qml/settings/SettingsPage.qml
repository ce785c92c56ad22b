import QtQuick
import Tovrin.Bridge
import "../kit"

// The Settings section: at most one line on what macOS allows here, the limit
// card, the four cards around the limit, and the application's own strip.
// It keeps nothing: every value comes from the models the shell hands it.
Item {
    id: page
    property var battery: null
    property var settings: null
    property var history: null
    property var updates: null
    property var loginItem: null
    property var checkup: null
    property var lock: null
    property string appVersion
    property var route: null

    readonly property var banner: SettingsRules.banner(lock ? lock.active : false, lock ? lock.usesNative : false,
                                                       lock ? lock.macOSMajor : 0, settings ? settings.nativeFloor : null,
                                                       settings ? settings.limit : 80)

    implicitWidth: 844
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: page.width
        spacing: 10

        Row {
            objectName: "banner"
            visible: page.banner.kind !== "none"
            width: parent.width
            spacing: 6
            Symbol {
                y: page.banner.kind === "lock" ? (bannerText.lineHeight - height) / 2 : bannerText.y + 1
                name: page.banner.kind === "lock" ? "lock.fill" : "info.circle"
                size: 12
                color: page.banner.kind === "lock" ? Ember.pro : Ember.text2
            }
            PlainText {
                id: bannerText
                objectName: "bannerText"
                width: parent.width - 6 - 15
                wrapMode: Text.Wrap
                text: page.banner.text
                font: Typeface.words(12, Font.Normal)
                color: Ember.text2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        LimitHero {
            objectName: "limitHero"
            width: parent.width
            settings: page.settings
            lock: page.lock
        }

        Column {
            width: parent.width
            spacing: 8
            SectionHead {
                width: parent.width
                title: qsTr("Around the limit")
                RecommendedTag {}
            }
            AroundTheLimit {
                width: parent.width
                settings: page.settings
                battery: page.battery
                lock: page.lock
            }
        }

        Column {
            width: parent.width
            spacing: 8
            SectionHead {
                width: parent.width
                title: qsTr("Tovrin")
            }
            TovrinStrip {
                width: parent.width
                settings: page.settings
                loginItem: page.loginItem
                updates: page.updates
            }
        }
    }
}
