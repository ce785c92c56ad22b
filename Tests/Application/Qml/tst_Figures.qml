import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/panel"
import "../Fixtures"

// The panel's charge figure has tabular digits: drawn at 60 and at 61, the
// "%" after it stands on the same pixel columns.
TestCase {
    id: test
    name: "Figures"
    width: 400
    height: 600
    when: windowShown
    visible: true

    FixtureSettings { id: fixtureSettings }
    FixtureBattery { id: fixtureBattery }
    FixtureLock { id: fixtureLock }

    Component {
        id: panelComponent
        MenuContent {
            battery: fixtureBattery
            settings: fixtureSettings
            lock: fixtureLock
            appVersion: "0.9.9"
        }
    }

    // The first and last pixel columns of the image that differ from its
    // top-left corner (the background).
    function inkColumns(image) {
        const background = image.pixel(0, 0)
        let first = -1, last = -1
        for (let x = 0; x < image.width; ++x) {
            for (let y = 0; y < image.height; ++y) {
                if (!Qt.colorEqual(image.pixel(x, y), background)) {
                    if (first < 0) first = x
                    last = x
                    break
                }
            }
        }
        return [first, last]
    }

    function test_thePercentSignStaysPutFrom60To61() {
        verify(Qt.fontFamilies().indexOf("Urbanist") >= 0, "the faces are registered")
        const panel = createTemporaryObject(panelComponent, test)
        verify(panel)
        const figure = findChild(panel, "chargeFigure").parent // the number and its "%"
        const percentSign = figure.children[figure.children.length - 1]
        const columns = {}
        for (const charge of [60, 61]) {
            fixtureSettings.statusPct = charge
            fixtureBattery.percentage = charge
            waitForRendering(panel)
            const image = grabImage(figure)
            // Only the "%": the columns from its left edge on.
            const ink = inkColumns(image)
            verify(ink[1] > percentSign.x, "the % is drawn")
            columns[charge] = { right: ink[1], sign: percentSign.x }
        }
        compare(columns[61].sign, columns[60].sign, "the % is laid out at the same x")
        compare(columns[61].right, columns[60].right, "the % is drawn on the same columns")
    }
}
