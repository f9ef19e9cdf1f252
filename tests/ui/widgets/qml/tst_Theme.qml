import QtQuick
import QtTest
import Ciravo

TestCase {
    name: "Theme"

    function cleanup() {
        if (!ThemeMode.dark)
            ThemeMode.toggle()
    }

    function test_paletteFollowsMode() {
        verify(ThemeMode.dark)
        tryCompare(Theme, "mix", 1)
        compare(Theme.background, Qt.color("#100D0D"))
        compare(Theme.text, Qt.color("#FFFFFF"))
        compare(Theme.surface, Qt.color("#1B1717"))
        compare(Theme.primary, Qt.color("#F0573A"))
        ThemeMode.toggle()
        verify(!ThemeMode.dark)
        tryCompare(Theme, "mix", 0, 1000) // crossfades over 200 ms
        compare(Theme.background, Qt.color("#FFFFFF"))
        compare(Theme.text, Qt.color("#161210"))
        compare(Theme.surface, Qt.color("#F8F7F6"))
        compare(Theme.border, Qt.color("#E6E2E0"))
        compare(Theme.primary, Qt.color("#E0492F"))
    }

    function test_textStyles() {
        compare(Theme.body.pixelSize, 14)
        compare(Theme.bodySmall.pixelSize, 12)
        compare(Theme.bodyBold.bold, true)
        compare(Theme.label.pixelSize, 11)
        compare(Theme.label.letterSpacing, 0.5)
        compare(Theme.heading3.pixelSize, 17)
        compare(Theme.heading3.weight, Font.DemiBold)
    }

    Component { id: badge; LanBadge {} }
    function test_lanBadge() {
        const b = createTemporaryObject(badge, this)
        verify(b.width > 20 && b.height > 10)
        compare(b.radius, 4)
    }
}
