import QtQuick
import QtTest
import Ciravo

// The login code is drawn in the system's fixed-width font, whatever the system has.
Item {
    id: root
    width: 800
    height: 600

    Component { id: dialogComponent; DeviceLoginCodeDialog {} }
    TextMetrics { id: narrow; font.family: FixedWidthFont.family; font.pixelSize: 40; text: "iiiiii" }
    TextMetrics { id: wide; font.family: FixedWidthFont.family; font.pixelSize: 40; text: "MMMMMM" }

    TestCase {
        name: "LoginCodeFont"
        when: windowShown

        function test_theCodeUsesTheSystemsFixedWidthFont() {
            verify(FixedWidthFont.family.length > 0)
            // Narrow and wide letters take the same room: the family is fixed-width here.
            compare(narrow.advanceWidth, wide.advanceWidth)
            const dialog = createTemporaryObject(dialogComponent, root)
            const code = findChild(dialog.contentItem, "loginCode")
            verify(code)
            compare(code.font.family, FixedWidthFont.family)
        }
    }
}
