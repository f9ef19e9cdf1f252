import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// Shows a login code for another device (Windows or TV) and keeps it fresh: a new code when the
// 300 seconds are over or when asked. Made by AccountSheets.showDeviceLoginCodeDialog: it reads the
// session first and opens only when there is one; signed out it shows a snack bar instead and goes.
Dialog {
    id: dialog
    readonly property DeviceLoginCode codes: DeviceLoginCode
    readonly property bool hasCode: codes.code.length > 0

    title: Strings.deviceCodeDialogTitle
    modal: true
    dim: true
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 460) - 48)
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary

    background: Rectangle { radius: 16; color: Theme.surface; border.color: Theme.border }

    header: Label {
        text: dialog.title
        color: Theme.text
        font: Qt.font({ family: Theme.fontFamily, pixelSize: 18, weight: Font.Bold })
        leftPadding: 24
        rightPadding: 24
        topPadding: 22
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    contentItem: ColumnLayout {
        spacing: 14
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        Label {
            Layout.fillWidth: true
            text: Strings.deviceCodeDialogText
            color: Theme.textSecondary
            font: Theme.body
            wrapMode: Text.Wrap
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            BusyIndicator {
                anchors.centerIn: parent
                running: dialog.codes.loading
                visible: running
                Accessible.ignored: true
            }
            Label {
                anchors.centerIn: parent
                visible: !dialog.codes.loading && !dialog.hasCode
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Strings.deviceCodeUnavailable
                color: Theme.accent
                font: Theme.body
                wrapMode: Text.Wrap
            }
            Rectangle {
                anchors.fill: parent
                visible: dialog.hasCode
                radius: 12
                color: Theme.container
                Label {
                    objectName: "loginCode"
                    anchors.centerIn: parent
                    text: dialog.codes.code
                    color: Theme.text
                    font.family: FixedWidthFont.family
                    font.pixelSize: 40
                    font.bold: true
                    font.letterSpacing: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        Label {
            objectName: "codeCountdown"
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.hasCode && !dialog.codes.loading
            text: Strings.deviceCodeExpiresIn + dialog.codes.remainingText
            color: Theme.textSecondary
            font: Theme.bodyBold
        }
        Label {
            Layout.fillWidth: true
            text: Strings.deviceCodeNote
            color: Theme.textMuted
            font: Theme.bodySmall
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            text: Strings.deviceCodeRefresh
            enabled: !dialog.codes.loading
            Layout.bottomMargin: 16
            Material.foreground: Theme.accent
            onClicked: dialog.codes.generate()
        }
        TextButton {
            text: Strings.deviceCodeClose
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            Material.foreground: Theme.textSecondary
            onClicked: dialog.close()
        }
    }

    Component.onCompleted: codes.prepare(function(signedIn) {
        if (signedIn) {
            dialog.open()
        } else {
            SnackBars.show(dialog.parent, Strings.needSignInForCode, 2000)
            dialog.destroy()
        }
    })
    onOpened: codes.generate()
    onClosed: {
        codes.stop()
        destroy()
    }
}
