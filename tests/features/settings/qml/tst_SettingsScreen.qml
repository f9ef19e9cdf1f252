import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

// The settings screen on a window of its own (signed out): its sections, their pages, the language
// switch and the clear-data confirmation.
Item {
    id: root
    width: 1000
    height: 760

    Component { id: screenComponent; SettingsScreen { anchors.fill: parent } }
    Component { id: hostDialogsComponent; HostAccountDialogs {} }

    TestCase {
        name: "SettingsScreen"
        when: windowShown

        property var screen: null

        function init() {
            AppLocale.setLocale("en")
            screen = createTemporaryObject(screenComponent, root)
            verify(screen)
            waitForRendering(screen)
        }

        function cleanup() {
            SnackBars.hideCurrent()
            AppLocale.setLocale("en")
        }

        function row(section) {
            const r = findChild(screen, "section_" + section)
            verify(r, section)
            return r
        }

        function open(section) {
            mouseClick(row(section))
            tryCompare(screen, "openSection", section)
            tryVerify(function() { return screen.header.title === screen.sections.titleOf(section) })
            tryCompare(screen, "busy", false)
        }

        function test_sectionsInOrder_data() {
            return [
                { tag: "profile", index: 0, title: "Profile", subtitle: "Your Ciravo account information." },
                { tag: "storage", index: 1, title: "Storage services", subtitle: "Sign in again if a link expires or gets rate-limited." },
                { tag: "loginHistory", index: 2, title: "Login history", subtitle: "The 5 most recent sign-ins to your account." },
                { tag: "downloads", index: 3, title: "Downloads", subtitle: "Offline files stored on this device. Delete to free up space." },
                { tag: "language", index: 4, title: "Language", subtitle: "Display language for the Ciravo interface." },
                { tag: "other", index: 5, title: "Other settings", subtitle: "Clear storage and support channels." }
            ]
        }

        function test_sectionsInOrder(data) {
            compare(screen.sections.ids[data.index], data.tag)
            const r = row(data.tag)
            compare(r.title, data.title)
            compare(r.subtitle, data.subtitle)
            verify(r.chevron)
            if (data.index > 0)
                verify(row(screen.sections.ids[data.index - 1]).mapToItem(screen, 0, 0).y < r.mapToItem(screen, 0, 0).y)
        }

        function test_aSectionOpensItsPageAndBackReturns() {
            compare(screen.header.title, "Settings")
            open("other")
            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(screen, "openSection", "")
            compare(screen.header.title, "Settings")
        }

        function test_signedOutProfileOffersSignIn() {
            open("profile")
            tryVerify(function() { return !AccountSession.loading })
            verify(!AccountSession.signedIn)
            const button = findChild(screen, "profileLogIn")
            verify(button)
            tryVerify(function() { return button.visible })
            compare(button.text, "Log in")
            verify(!findChild(screen, "profileSignedIn").visible)
        }

        function test_languageSwitchesAtOnce() {
            open("language")
            const vi = findChild(screen, "language_vi")
            const en = findChild(screen, "language_en")
            verify(en.selected)
            verify(!vi.selected)
            mouseClick(vi)
            compare(AppLocale.languageCode, "vi")
            verify(vi.selected)
            verify(!en.selected)
            compare(screen.header.title, "Ngôn ngữ") // the page's own title follows at once
            // The option already chosen changes nothing.
            let changes = 0
            const count = function() { ++changes }
            AppLocale.localeChanged.connect(count)
            mouseClick(vi)
            AppLocale.localeChanged.disconnect(count)
            compare(changes, 0)
            compare(AppLocale.languageCode, "vi")
            mouseClick(en)
            compare(screen.header.title, "Language")
        }

        function test_clearDataAsksForTheDomain() {
            open("other")
            const button = findChild(screen, "clearDataButton")
            verify(button)
            mouseClick(button)
            let field = null
            tryVerify(function() {
                field = findChild(root.parent, "confirmField")
                return field !== null
            })
            const confirm = findChild(root.parent, "confirmButton")
            verify(confirm)
            verify(!confirm.enabled)
            field.input.forceActiveFocus()
            for (const c of "wrong") keyClick(c)
            verify(!confirm.enabled)
            field.text = "  " + SupportLinks.makerDomain + " "
            verify(confirm.enabled)
            mouseClick(confirm)
            tryCompare(SnackBars, "currentText", "Cache cleared")
        }

        // A copy on this device is listed with its title, format, size and the total; its delete
        // button removes the file and both keys at once, and the page says there is nothing left.
        function test_downloadsPageListsACopyAndDeletesIt() {
            const id = offlineCopies.plant("Phim ngoại tuyến", "Offline.Film.2021.mkv", 2 * 1024 * 1024)
            open("downloads")
            let row = null
            tryVerify(function() { row = findChild(screen, "downloadRow_" + id); return row !== null })
            compare(row.Accessible.name, "Phim ngoại tuyến")
            compare(row.row.details, "MKV · 2.0 MB")
            const summary = findChild(screen, "downloadsSummary")
            verify(summary.visible)
            compare(summary.Accessible.name, "Downloaded: 2.0 MB 1 items")
            verify(!findChild(screen, "noDownloads").visible)

            const remove = findChild(row, "downloadDelete")
            compare(remove.Accessible.name, "Delete")
            mouseClick(remove)
            tryVerify(function() { return findChild(screen, "downloadRow_" + id) === null })
            verify(!offlineCopies.hasKeys(id))
            verify(!offlineCopies.fileExists(id))
            const empty = findChild(screen, "noDownloads")
            tryVerify(function() { return empty.visible })
            compare(empty.text, "No downloaded files yet")
            verify(!summary.visible)
        }
    
        // Each row of the storage page opens its host's dialog; closing it without a change answers no.
        function test_storageRowsOpenTheirDialogs_data() {
            return [
                { tag: "fshare", title: "Tài khoản Fshare VIP" },
                { tag: "pikpak", title: "Tài khoản PikPak VIP" },
                { tag: "webdav", title: "Kết nối NAS (WebDAV)" }
            ]
        }

        function test_storageRowsOpenTheirDialogs(data) {
            open("storage")
            let storageRow = null
            tryVerify(function() { storageRow = findChild(screen, "storage_" + data.tag); return storageRow !== null })
            const dialogs = hostDialogsComponent.createObject(root)
            let answers = []
            const dialog = dialogs.open(storageRow, data.tag, function(changed) { answers.push(changed) })
            verify(dialog)
            tryCompare(dialog, "opened", true)
            compare(dialog.title, data.title)
            dialog.close()
            tryCompare(answers, "length", 1)
            compare(answers[0], false)
            dialogs.destroy()
        }

        function test_anUnknownHostOpensNothing() {
            const dialogs = hostDialogsComponent.createObject(root)
            let answers = []
            compare(dialogs.open(screen, "gdrive", function(changed) { answers.push(changed) }), null)
            compare(answers, [false])
            dialogs.destroy()
        }
    }
}
