import QtQuick

// What the This Mac page does, recorded by name instead of done.
QtObject {
    property string migrationCommand: "sudo bash '/Applications/Tovrin.app/Contents/Resources/uninstall-service.sh' --keep-data"
    property bool manualInstaller: false
    property string makerSite: "https://tovrin.app"
    property var summary: ({ days: 12, bytes: 412000 })
    property var done: []
    function record(name) { done = done.concat([name]) }
    function machine() {
        return { macName: "MacBook Air", macModel: "Mac15,12", macOSVersion: "15.2.0", appVersion: "0.9.9", build: "57" }
    }
    function historySummary() { return summary }
    function report(settings) { return "report" }
    function copyReport(settings) { record("copyReport") }
    function install(settings) { record("install") }
    function reinstall(settings) { record("reinstall") }
    function replace(settings) { record("replace") }
    function remove(settings) { record("remove") }
    function eraseEverything(settings) { record("eraseEverything") }
    function openLoginItems() { record("openLoginItems") }
    function openTerminal() { record("openTerminal") }
    function openLink(address) { record("openLink " + address); return true }
}
