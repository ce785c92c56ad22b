import QtQuick
import QtTest
import Tovrin.Bridge
import "qrc:/onboarding"

// The command box copies through its host, and only when there is a line.
TestCase {
    id: test
    name: "CommandBlock"
    width: 500
    height: 300
    when: windowShown
    visible: true

    Component {
        id: blockComponent
        CommandBlock {
            id: block
            width: 420
            property int copies: 0
            // The host's action: copy, then mark the box copied.
            onCopy: {
                copies += 1
                Clipboard.copy(command)
                copied = true
            }
        }
    }

    function test_copyRunsTheHostsActionAndShowsCopied() {
        const block = createTemporaryObject(blockComponent, test, { command: "sudo bash '/x/install-service.sh'" })
        const button = findChild(block, "copyButton")
        compare(button.help, "Copy the command")
        compare(button.icon, "doc.on.doc")
        mouseClick(button)
        compare(block.copies, 1)
        compare(Clipboard.text(), "sudo bash '/x/install-service.sh'")
        compare(button.help, "Copied")
        compare(button.icon, "checkmark")
        mouseClick(button) // copies again
        compare(block.copies, 2)
    }

    function test_withoutALineNothingIsCopiedAndItNeverSaysCopied() {
        Clipboard.copy("what the user had")
        const block = createTemporaryObject(blockComponent, test, { command: "", copied: true })
        const button = findChild(block, "copyButton")
        verify(!button.enabled)
        compare(button.help, "Copy the command")
        mouseClick(button)
        button.Accessible.pressAction()
        compare(block.copies, 0)
        compare(Clipboard.text(), "what the user had")
    }

    function test_aLongLineWrapsAndTheButtonStaysTopRight() {
        const block = createTemporaryObject(blockComponent, test, { command: "sudo bash '/x'" })
        const oneLine = block.implicitHeight
        block.command = "sudo bash '" + "/very/long/folder".repeat(12) + "/install-service.sh'"
        verify(block.implicitHeight > oneLine * 1.5)
        const button = findChild(block, "copyButton")
        compare(button.y, 8)
        compare(button.x + button.width, block.width - 14)
        const line = findChild(block, "commandLine")
        verify(line.x + line.width <= button.x)
    }
}
