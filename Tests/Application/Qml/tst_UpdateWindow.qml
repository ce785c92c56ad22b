import QtQuick
import QtTest
import "qrc:/update"

// The update window: Download and Return open the page, Later (Return on a
// focused Later too) and Escape close; the critical note shows only for a critical update.
TestCase {
    id: test
    name: "UpdateWindow"
    width: 420
    height: 300
    when: windowShown
    visible: true

    Component {
        id: windowComponent
        UpdateWindow {
            title: "Tovrin 1.4 is available"
            body: "You have version 0.9.9."
            downloadTitle: "Download…"
            laterTitle: "Later"
        }
    }

    SignalSpy { id: downloads; signalName: "download" }
    SignalSpy { id: laters; signalName: "later" }

    function init() {
        downloads.clear()
        laters.clear()
    }

    function test_downloadAndLater() {
        const window = createTemporaryObject(windowComponent, test)
        downloads.target = window
        laters.target = window
        verify(!findChild(window, "criticalNote").visible)
        mouseClick(findChild(window, "downloadButton"))
        compare(downloads.count, 1)
        keyClick(Qt.Key_Return)
        compare(downloads.count, 2)
        keyClick(Qt.Key_Escape)
        compare(laters.count, 1)
        compare(downloads.count, 2)
    }

    // Return presses the focused button: on Later it closes, and downloads nothing.
    function test_returnOnTheFocusedLaterIsLater() {
        const window = createTemporaryObject(windowComponent, test)
        downloads.target = window
        laters.target = window
        keyClick(Qt.Key_Tab)
        compare(window.Window.window.activeFocusItem.Accessible.name, "Later")
        keyClick(Qt.Key_Return)
        compare(laters.count, 1)
        compare(downloads.count, 0)
    }

    function test_criticalNote() {
        const window = createTemporaryObject(windowComponent, test, { note: "This version should be replaced." })
        verify(findChild(window, "criticalNote").visible)
    }
}
