import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// A modal question with two answers: `answered(true)` for the confirming button, `answered(false)`
// for the other, Escape or a click outside. Destroys itself once closed.
Dialog {
    id: dialog
    property string message
    property string confirmText
    property string cancelText: Strings.cancel
    // The confirming button in the error colour (sign-out, deletion).
    property bool destructive: false
    // Whether the confirming button can be pressed (a dialog may ask for more first).
    property bool confirmEnabled: true
    property bool answer: false
    // More controls under the message.
    default property alias extra: body.data
    signal answered(bool yes)

    modal: true
    dim: true
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 480) - 48)
    padding: 24
    topPadding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle { radius: 16; color: Theme.surface; border.color: Theme.border }

    header: Label {
        text: dialog.title
        visible: text.length > 0
        color: Theme.text
        font: Qt.font({ family: Theme.fontFamily, pixelSize: 18, weight: Font.Bold })
        wrapMode: Text.Wrap
        leftPadding: 24
        rightPadding: 24
        topPadding: 22
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    contentItem: ColumnLayout {
        id: body
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: dialog.message
            color: Theme.textSecondary
            font: Theme.body
            wrapMode: Text.Wrap
            lineHeight: 1.15
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            text: dialog.cancelText
            Layout.bottomMargin: 16
            Material.foreground: Theme.textSecondary
            onClicked: { dialog.answer = false; dialog.close() }
        }
        TextButton {
            objectName: "confirmButton"
            text: dialog.confirmText
            enabled: dialog.confirmEnabled
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            Material.foreground: dialog.destructive ? Theme.destructive : Theme.accent
            contentItem: Text {
                text: parent.text
                font: parent.font
                // Grey while it cannot be pressed, readable in both themes.
                color: dialog.confirmEnabled ? (dialog.destructive ? Theme.destructive : Theme.accent) : Theme.textMuted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: { dialog.answer = true; dialog.close() }
        }
    }
    onClosed: {
        answered(answer)
        destroy()
    }
}
