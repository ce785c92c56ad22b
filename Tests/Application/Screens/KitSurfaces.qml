import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// Page header, cards, rows and notes.
Column {
    PageHeader {
        width: parent.width
        title: "Settings"
        subtitle: "How Tovrin keeps your battery, and what it may change on this Mac."
    }
    SettingsCard {
        width: parent.width
        title: "Charging"
        footnote: "A long footnote wraps onto a second line instead of being cut off at the card's edge, as this one does."
        SettingsRow {
            label: "Limit charging"
            help: "Holds the battery at your limit while plugged in."
            EmberToggle { isOn: true }
        }
        RowDivider { width: parent.width }
        SettingsRow {
            label: "Pause when hot"
            enabledLook: false
            EmberToggle { isOn: false; enabled: false }
        }
        RowDivider { width: parent.width }
        InfoRow {
            label: "Service"
            reading: "1.4.2"
            valueColor: Ember.mintText
            icon: "checkmark.circle.fill"
            iconColor: Ember.mint
        }
        RowDivider { width: parent.width }
        InfoRow {
            label: "Keys"
            reading: "CHTE CHIE\nACLC"
            valueColor: Ember.text2
            mono: true
        }
    }
    DisclosureCard {
        title: "More options (open)"
        startsOpen: true
        SettingsRow {
            label: "Blink the light"
            EmberToggle { isOn: true }
        }
    }
    DisclosureCard {
        title: "Troubleshooting (closed)"
        SettingsRow { label: "Hidden" }
    }
    NoteCard {
        icon: "exclamationmark.triangle.fill"
        tint: Ember.pro
        title: "Something to do"
        text: "macOS asks you to allow the charge service in Login Items before it can hold your limit."
        background: Ember.screen
    }
    NoteCard {
        icon: "info.circle"
        tint: Ember.text2
        text: "A note without a title shows no gap for it."
        background: Ember.well
    }
}
