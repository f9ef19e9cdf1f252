import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Ciravo

// The account dialogs in each state, in both themes and both languages: the dialog fits the window,
// long accounts are cut rather than spilling, the error shows under the card in the accent colour.
Item {
    id: root
    width: 720
    height: 520

    FshareLoginDialog { id: fshare }
    WebDavLoginDialog { id: webdav }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = find(kids[i], name)
            if (found)
                return found
        }
        return null
    }
    function inDialog(dialog, name) {
        return find(dialog.contentItem, name) || find(dialog.footer, name)
    }
    function shoot(name) {
        if (fixture.screenshotDir.length === 0)
            return
        testCase.wait(400) // let the controls' transitions end
        testCase.grabImage(root.Window.contentItem).save(fixture.screenshotDir + "/" + name + ".png")
    }

    TestCase {
        id: testCase
        name: "AccountDialogLooks"
        when: windowShown

        function init() {
            fixture.clearAccounts()
            fixture.clearFaults()
        }
        function cleanup() {
            fshare.close()
            webdav.close()
            tryCompare(fshare, "visible", false)
            tryCompare(webdav, "visible", false)
        }

        function test_states_data() {
            const rows = []
            for (const dark of [false, true])
                for (const language of ["en", "vi"])
                    rows.push({ tag: (dark ? "dark-" : "light-") + language, dark: dark, language: language })
            return rows
        }

        function fitsTheWindow(dialog) {
            verify(dialog.x >= 0 && dialog.y >= 0, "the dialog starts inside the window")
            verify(dialog.x + dialog.width <= root.width && dialog.y + dialog.height <= root.height,
                   "the dialog ends inside the window")
        }

        function test_states(data) {
            if (ThemeMode.dark !== data.dark)
                ThemeMode.toggle()
            AppLocale.setLocale(data.language)
            const suffix = "-" + data.tag

            // Nothing synced.
            fshare.open()
            tryCompare(fshare.account, "busy", false)
            tryCompare(fshare, "opened", true)
            fitsTheWindow(fshare)
            compare(inDialog(fshare, "cancelAccountButton").text, data.language === "vi" ? "Huỷ" : "Cancel")
            shoot("fshare-nothing-synced" + suffix)
            fshare.close()
            tryCompare(fshare, "visible", false)

            // A long suggestion, then a refused sign-in: the host's sentence under the card.
            fixture.suggestFshare("a.very.long.account.name.that.keeps.going.and.going@fshare-example.test", "wrong-pass")
            fshare.open()
            tryCompare(fshare.account, "busy", false)
            tryCompare(fshare, "opened", true)
            const card = inDialog(fshare, "suggestionCard")
            verify(card.visible)
            verify(find(card, "suggestionSubtitle").truncated)
            verify(card.width <= fshare.availableWidth)
            shoot("fshare-suggestion" + suffix)

            fixture.delayFshareSignIn(1500)
            mouseClick(card)
            verify(fshare.account.busy)
            const spinner = inDialog(fshare, "accountSpinner")
            tryCompare(spinner, "visible", true)
            verify(!inDialog(fshare, "cancelAccountButton").visible) // only the spinner while busy
            shoot("fshare-busy" + suffix)
            tryCompare(fshare.account, "busy", false, 10000)
            const error = inDialog(fshare, "accountError")
            tryCompare(error, "visible", true)
            compare(error.text, "Sai tài khoản hoặc mật khẩu Fshare")
            compare(error.color, Theme.accent)
            verify(error.y > card.y + card.height, "the error shows under the card")
            fitsTheWindow(fshare)
            shoot("fshare-error" + suffix)
            fshare.close()
            tryCompare(fshare, "visible", false)

            // Connected.
            fixture.clearFaults()
            fixture.storeFshare("vip@ciravo.test", "pw")
            fshare.open()
            tryCompare(fshare.account, "busy", false)
            tryCompare(fshare, "opened", true)
            verify(inDialog(fshare, "removeAccountButton").visible)
            compare(inDialog(fshare, "removeAccountButton").Material.foreground, Theme.error)
            shoot("fshare-connected" + suffix)
            fshare.close()
            tryCompare(fshare, "visible", false)

            fixture.suggestWebDav("http://192.168.1.20:5005/", "nas-user", "nas-pass")
            webdav.open()
            tryCompare(webdav.account, "busy", false)
            tryCompare(webdav, "opened", true)
            fitsTheWindow(webdav)
            shoot("webdav-suggestion" + suffix)
        }

        function cleanupTestCase() {
            if (ThemeMode.dark === false)
                ThemeMode.toggle()
            AppLocale.setLocale("en")
        }
    }
}
