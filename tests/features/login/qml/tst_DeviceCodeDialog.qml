import QtQuick
import QtTest
import Ciravo

// The device code dialog asked for on a device where nobody is signed in: only the snack bar.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        name: "DeviceCodeDialog"
        when: windowShown

        function test_signedOutOnlyShowsTheSnackBar() {
            const dialog = AccountSheets.showDeviceLoginCodeDialog(root)
            verify(dialog)
            tryCompare(SnackBars, "currentText", Strings.needSignInForCode, 5000)
            compare(SnackBars.current.duration, 2000)
            tryVerify(function() { return findChild(root.parent, "loginCode") === null })
            compare(DeviceLoginCode.code, "")
            verify(!DeviceLoginCode.loading)
            SnackBars.hideCurrent()
        }
    }
}
