import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

Item {
    id: root
    width: 800
    height: 600

    AccountCheckPrompts { id: prompts }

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

    TestCase {
        name: "AccountCheckPrompts"
        when: windowShown

        function init() { fixture.clearAccounts() }

        function test_closeCancels() {
            const answers = []
            HostAccounts.check.checkCredentialsAndProceed("fshare:file:ABC", function(ok) { answers.push(ok) })
            tryCompare(HostAccounts.check, "stage", AccountCheck.Prompt)
            const overlay = root.Overlay.overlay
            const close = find(overlay, "promptCloseButton")
            verify(close)
            tryCompare(close, "visible", true)
            compare(close.text, "Đóng")
            compare(find(overlay, "promptUpdateButton").text, "Cập nhật")
            mouseClick(close)
            tryCompare(answers, "length", 1)
            compare(answers[0], false)
            compare(HostAccounts.check.stage, AccountCheck.Idle)
        }

        // "Cập nhật" opens the host's dialog; cancelling it answers no.
        function test_updateOpensTheAccountDialog() {
            const answers = []
            HostAccounts.check.checkCredentialsAndProceed("fshare:file:ABC", function(ok) { answers.push(ok) })
            tryCompare(HostAccounts.check, "stage", AccountCheck.Prompt)
            const overlay = root.Overlay.overlay
            const update = find(overlay, "promptUpdateButton")
            tryCompare(update, "visible", true)
            mouseClick(update)
            tryCompare(HostAccounts.check, "stage", AccountCheck.Dialog)
            tryCompare(HostAccounts.fshare, "busy", false)
            const cancel = find(overlay, "cancelAccountButton")
            tryCompare(cancel, "visible", true)
            mouseClick(cancel)
            tryCompare(answers, "length", 1)
            compare(answers[0], false)
        }

        function test_noPromptForOtherFiles() {
            const answers = []
            HostAccounts.check.checkCredentialsAndProceed("/media/films/Film.mkv", function(ok) { answers.push(ok) })
            tryCompare(answers, "length", 1)
            compare(answers[0], true)
            compare(HostAccounts.check.stage, AccountCheck.Idle)
        }
    }
}
