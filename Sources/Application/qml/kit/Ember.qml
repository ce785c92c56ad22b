pragma Singleton
import QtQuick
import Tovrin.Bridge

// The palette. Colours with two values follow `dark`: the desktop's
// appearance, unless set (the screens program draws both).
QtObject {
    property bool dark: Appearance.dark

    function pick(light, darkValue) { return dark ? darkValue : light }

    readonly property color bg: pick("#E6E8EA", "#0E1012")
    readonly property color screen: pick("#F7F8F8", "#17191C")
    readonly property color well: pick("#EDEFF1", "#1F2226")
    readonly property color raised: pick("#FBFBFC", "#2B2F34")
    readonly property color text: pick("#14171A", "#EEF0F2")
    readonly property color text2: pick("#4F565E", "#AAB1B8")
    readonly property color text3: pick("#62686F", "#8B939B")
    readonly property color hair: pick("#D3D7DB", "#2A2E33")
    readonly property color track: pick("#DCDFE3", "#2E3338")
    readonly property color zone: pick(Qt.rgba(0x14 / 255, 0x17 / 255, 0x1A / 255, 0.08), Qt.rgba(1, 1, 1, 0.08))
    readonly property color ring: pick(Qt.rgba(0x14 / 255, 0x17 / 255, 0x1A / 255, 0.06), Qt.rgba(1, 1, 1, 0.07))
    readonly property color shade: pick(Qt.rgba(0x14 / 255, 0x17 / 255, 0x1A / 255, 0.3), Qt.rgba(0, 0, 0, 0.7))
    readonly property color tile: well
    readonly property color card: screen
    readonly property color emberText: pick("#A84E17", "#F2A56E")
    readonly property color mintText: pick("#1B7A4E", "#6FD3A5")
    readonly property color proText: pick("#7A5A17", "#D3AA57")
    readonly property color danger: pick("#B3261E", "#FF8A80")

    readonly property color ember: "#EA8A4E"
    readonly property color ember3: "#E07B3D"
    readonly property color mint: "#5FC395"
    readonly property color pro: "#D3AA57"
    readonly property color stop: "#E5484D"
    // `onEmber`: QML reads a name "on…" as a signal handler.
    readonly property color textOnEmber: "#14171A"
    readonly property color goldInk: "#2A1D05"
    // `text` on a ground that is black in both appearances (the arrival panel).
    readonly property color textOnBlack: "#EEF0F2"

    // The accent gradient, leading to trailing.
    readonly property color gradientStart: "#E07B3D"
    readonly property color gradientEnd: "#F2A56E"
}
