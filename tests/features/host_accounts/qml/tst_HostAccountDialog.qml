import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

Item {
    id: root
    width: 800
    height: 600

    Component { id: webdavDialog; WebDavLoginDialog {} }
    Component { id: fshareDialog; FshareLoginDialog {} }
    Component {
        id: cardComponent
        CloudSuggestionCard { width: 300; title: "Tài khoản từ Cloud"; subtitle: "a-very-long-account-name-that-does-not-fit@example.test" }
    }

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
        if (item.contentItem && item.contentItem !== item) {
            const found = find(item.contentItem, name)
            if (found)
                return found
        }
        return null
    }
    function inDialog(dialog, name) {
        return find(dialog.contentItem, name) || find(dialog.footer, name)
    }

    TestCase {
        name: "HostAccountDialog"
        when: windowShown

        function init() { fixture.clearAccounts() }

        function test_cardIsOneTapTarget() {
            const card = createTemporaryObject(cardComponent, root)
            let taps = 0
            card.clicked.connect(function() { ++taps })
            mouseClick(card, 10, card.height / 2)
            mouseClick(card, card.width - 10, card.height / 2)
            compare(taps, 2)
            const subtitle = find(card, "suggestionSubtitle")
            verify(subtitle.truncated) // one line, cut with an ellipsis
            compare(card.background.border.color, Qt.color("#E0492F"))
            compare(card.Accessible.name, "Tài khoản từ Cloud: a-very-long-account-name-that-does-not-fit@example.test")
        }

        function test_nothingSynced() {
            const dialog = createTemporaryObject(webdavDialog, root)
            dialog.open()
            tryCompare(dialog.account, "busy", false)
            compare(dialog.title, "Kết nối NAS (WebDAV)")
            compare(inDialog(dialog, "accountMessage").text,
                    "Chưa có NAS nào được đồng bộ từ Cloud. Vui lòng thêm NAS trên điện thoại hoặc máy tính trước.")
            verify(!inDialog(dialog, "suggestionCard").visible)
            verify(!inDialog(dialog, "removeAccountButton").visible)
            verify(!inDialog(dialog, "accountError").visible)
            const cancel = inDialog(dialog, "cancelAccountButton")
            compare(cancel.text, Strings.cancel)
            const answers = []
            dialog.answered.connect(function(yes) { answers.push(yes) })
            mouseClick(cancel)
            compare(answers, [false])
            tryCompare(dialog, "visible", false)
        }

        // Tapping the card stores the server without its trailing "/" and closes with yes.
        function test_connectSuggestedServer() {
            fixture.suggestWebDav(fixture.webdavUrl + "/", "nas-user", "nas-pass")
            const dialog = createTemporaryObject(webdavDialog, root)
            const answers = []
            dialog.answered.connect(function(yes) { answers.push(yes) })
            dialog.open()
            tryCompare(dialog.account, "busy", false)
            compare(inDialog(dialog, "accountMessage").text, "Chọn NAS đã đồng bộ từ Cloud để kết nối.")
            const card = inDialog(dialog, "suggestionCard")
            verify(card.visible)
            compare(card.title, "NAS từ Cloud")
            compare(card.subtitle, fixture.webdavUrl + "/")
            mouseClick(card)
            tryCompare(dialog, "visible", false)
            compare(answers, [true])
            compare(fixture.storedWebDavServer(), fixture.webdavUrl)

            // Opened again: connected, with the remove button.
            dialog.open()
            tryCompare(dialog.account, "busy", false)
            compare(inDialog(dialog, "accountMessage").text, "Đã kết nối NAS (WebDAV).")
            compare(inDialog(dialog, "connectedAccount").text, fixture.webdavUrl)
            verify(!inDialog(dialog, "suggestionCard").visible)
            const remove = inDialog(dialog, "removeAccountButton")
            verify(remove.visible)
            compare(remove.text, "Xoá NAS")
            waitForItemPolished(remove.parent) // the button row makes room for it
            mouseClick(remove)
            tryCompare(dialog, "visible", false)
            compare(answers, [true, true])
            compare(fixture.storedWebDavServer(), "")
        }

        function test_escapeAnswersNo() {
            const dialog = createTemporaryObject(fshareDialog, root)
            const answers = []
            dialog.answered.connect(function(yes) { answers.push(yes) })
            dialog.open()
            tryCompare(dialog.account, "busy", false)
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(answers, [false])
        }

        // Two dialogs of one host (the settings page's and the check's): only the open one answers.
        function test_onlyTheOpenDialogAnswers() {
            const shown = createTemporaryObject(fshareDialog, root)
            const other = createTemporaryObject(fshareDialog, root)
            let otherAnswers = 0
            other.answered.connect(function() { ++otherAnswers })
            shown.open()
            tryCompare(shown.account, "busy", false)
            compare(shown.title, "Tài khoản Fshare VIP")
            mouseClick(inDialog(shown, "cancelAccountButton"))
            tryCompare(shown, "visible", false)
            compare(otherAnswers, 0)
        }

        function test_connectedFshareShowsOnlyItsAccount() {
            fixture.storeFshare("vip@ciravo.test", "pw-1")
            fixture.suggestFshare("other@ciravo.test", "pw-2")
            const dialog = createTemporaryObject(fshareDialog, root)
            dialog.open()
            tryCompare(dialog.account, "busy", false)
            compare(inDialog(dialog, "accountMessage").text, "Đã kết nối tài khoản Fshare VIP.")
            compare(inDialog(dialog, "connectedAccount").text, "vip@ciravo.test")
            verify(!inDialog(dialog, "suggestionCard").visible)
            compare(inDialog(dialog, "removeAccountButton").text, "Xoá tài khoản")
            dialog.close()
        }
    }
}
