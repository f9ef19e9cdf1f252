import QtQuick
import QtTest
import Ciravo

TestCase {
    name: "Icon"
    when: windowShown

    function cleanup() {
        if (!ThemeMode.dark)
            ThemeMode.toggle()
        tryCompare(Theme, "switching", false, 1000)
    }

    Component { id: themed; Icon { name: "arrow-back"; color: Theme.text; size: 20 } }
    Component { id: plain; Icon { size: 16 } }

    // The colour is held while the theme crossfades and follows at the end: an icon is drawn in the
    // old colour and then the new one, never in a colour of the fade.
    function test_colourHeldThroughAThemeSwitch() {
        const icon = createTemporaryObject(themed, this)
        tryCompare(Theme, "switching", false, 1000)
        compare(icon.tint, Qt.color("#FFFFFF"))
        const addresses = [icon.address]
        icon.addressChanged.connect(() => addresses.push(icon.address))

        ThemeMode.toggle()
        verify(Theme.switching) // from the switch on, before any colour has moved
        tryVerify(() => Theme.mix > 0 && Theme.mix < 1, 1000)
        verify(icon.color !== Qt.color("#FFFFFF") && icon.color !== Qt.color("#161210")) // a colour of the fade
        compare(icon.tint, Qt.color("#FFFFFF"))
        tryCompare(Theme, "switching", false, 1000)
        compare(icon.tint, Qt.color("#161210"))
        compare(addresses, ["image://icon/arrow-back?#ffffff", "image://icon/arrow-back?#161210"])
    }

    function test_imageShownWhenReady() {
        const icon = createTemporaryObject(themed, this)
        tryVerify(() => icon.children[0].status === Image.Ready, 2000)
        compare(icon.children[0].source.toString(), icon.address)
        compare(icon.width, 20)
        compare(icon.children[0].sourceSize.width, 20 * Screen.devicePixelRatio)
    }

    function test_withoutANameNothingIsLoaded() {
        const icon = createTemporaryObject(plain, this)
        compare(icon.address, "")
        compare(icon.width, 16)
        compare(icon.children[0].status, Image.Null)
    }
}
