import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// The account dialog of one host: the connected account, or the account synced from the cloud to
// connect, or a note that nothing was synced; remove and cancel. Opening reads the stored account
// afresh; the dialog closes with `answered(yes)`: yes after a connect or a remove, no when cancelled.
Dialog {
    id: dialog
    required property HostAccountDialogModel account
    signal answered(bool yes)

    // True from opening until this dialog's answer: other dialogs of the same host ignore it.
    property bool waiting: false

    modal: true
    // The theme's colours wherever the page that holds it sits.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 24
    topPadding: 8
    bottomPadding: 4
    // While connecting or removing only the spinner shows, and the dialog waits for the result.
    closePolicy: account.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    title: account.title

    onAboutToShow: {
        waiting = true
        account.open()
    }
    // Escape, or closed from outside: the answer is no.
    onClosed: if (waiting) account.cancel()

    Connections {
        target: dialog.account
        function onAnswered(yes) {
            if (!dialog.waiting)
                return
            dialog.waiting = false
            dialog.close()
            dialog.answered(yes)
        }
    }

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.color: Theme.border
    }

    header: Label {
        text: dialog.title
        font: Theme.heading3
        color: Theme.text
        padding: 24
        bottomPadding: 8
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    contentItem: Item {
        implicitWidth: 380
        implicitHeight: dialog.account.busy ? 96 : body.implicitHeight

        BusyIndicator {
            objectName: "accountSpinner"
            anchors.centerIn: parent
            running: dialog.account.busy
            visible: running
        }

        ColumnLayout {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            visible: !dialog.account.busy
            spacing: 14

            Label {
                objectName: "accountMessage"
                Layout.fillWidth: true
                text: dialog.account.message
                font: Theme.body
                color: Theme.textSecondary
                wrapMode: Text.WordWrap
            }
            Label {
                objectName: "connectedAccount"
                Layout.fillWidth: true
                visible: dialog.account.connected
                text: dialog.account.connectedLabel
                font: Theme.bodyBold
                color: Theme.text
                elide: Text.ElideMiddle
            }
            CloudSuggestionCard {
                objectName: "suggestionCard"
                Layout.fillWidth: true
                visible: !dialog.account.connected && dialog.account.hasSuggestion
                title: dialog.account.cardTitle
                subtitle: dialog.account.suggestionLabel
                onClicked: dialog.account.connectSuggestion()
            }
            Label {
                objectName: "accountError"
                Layout.fillWidth: true
                visible: text.length > 0
                text: dialog.account.error
                font: Theme.body
                color: Theme.accent
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    footer: Item {
        visible: !dialog.account.busy
        implicitHeight: visible ? buttons.implicitHeight + 20 : 0
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 8
            AppButton {
                objectName: "removeAccountButton"
                visible: dialog.account.connected
                text: dialog.account.removeLabel
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: Theme.error
                onClicked: dialog.account.remove()
            }
            AppButton {
                objectName: "cancelAccountButton"
                text: Strings.cancel
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: Theme.text
                onClicked: dialog.account.cancel()
            }
        }
    }
}
