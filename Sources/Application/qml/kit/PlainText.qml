import QtQuick

// Every text of the interface: shown as it stands, never as markup (texts may
// come from the service or the system), with extra `lineSpacing` between lines,
// and read by a screen reader as it stands.
Text {
    id: label
    property real lineSpacing: 0

    textFormat: Text.PlainText
    FontMetrics {
        id: metrics
        font: label.font
    }
    lineHeightMode: Text.FixedHeight
    lineHeight: metrics.height + lineSpacing
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
