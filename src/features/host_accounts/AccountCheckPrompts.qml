import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// What the check in front of host files shows (HostAccounts.check): the prompt that no account of
// the host is stored, then that host's account dialog. The window holds one of these.
Item {
    id: prompts
    readonly property AccountCheck check: HostAccounts.check

    Connections {
        target: prompts.check
        function onStageChanged() {
            if (prompts.check.stage === AccountCheck.Prompt)
                prompt.open()
            else if (prompts.check.stage === AccountCheck.Dialog)
                prompts.dialogOf(prompts.check.host).open()
        }
    }

    function dialogOf(host) {
        return host === "pikpak" ? pikpakDialog.item.dialog : fshareDialog
    }

    Dialog {
        id: prompt
        objectName: "accountPrompt"
        property bool waiting: false
        modal: true
        Material.theme: Theme.dark ? Material.Dark : Material.Light
        Material.accent: Theme.accent
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, (parent ? parent.width : 420) - 48)
        padding: 24
        topPadding: 8
        closePolicy: Popup.CloseOnEscape
        title: prompts.check.promptTitle

        onAboutToShow: waiting = true
        onClosed: if (waiting) prompt.answer(false)

        function answer(update) {
            waiting = false
            close()
            prompts.check.answerPrompt(update)
        }

        background: Rectangle {
            radius: 16
            color: Theme.surface
            border.color: Theme.border
        }
        header: Label {
            text: prompt.title
            font: Theme.heading3
            color: Theme.text
            padding: 24
            bottomPadding: 8
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        contentItem: Label {
            text: prompts.check.promptText
            font: Theme.body
            color: Theme.textSecondary
            wrapMode: Text.WordWrap
        }
        footer: Item {
            implicitHeight: promptButtons.implicitHeight + 20
            RowLayout {
                id: promptButtons
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.top: parent.top
                spacing: 8
                AppButton {
                    objectName: "promptCloseButton"
                    text: prompts.check.closeLabel
                    flat: true
                    font.capitalization: Font.MixedCase
                    Material.foreground: Theme.text
                    onClicked: prompt.answer(false)
                }
                AppButton {
                    objectName: "promptUpdateButton"
                    text: prompts.check.updateLabel
                    flat: true
                    font.capitalization: Font.MixedCase
                    Material.foreground: Theme.accent
                    font.bold: true
                    onClicked: prompt.answer(true)
                }
            }
        }
    }

    FshareLoginDialog {
        id: fshareDialog
        onAnswered: (yes) => prompts.check.answerDialog(yes)
    }
    Loader {
        id: pikpakDialog
        active: HostAccounts.pikpak !== null
        // A loader shows only items: the dialog rides on one.
        sourceComponent: Item {
            property alias dialog: loginDialog
            PikPakLoginDialog {
                id: loginDialog
                onAnswered: (yes) => prompts.check.answerDialog(yes)
            }
        }
    }
}
