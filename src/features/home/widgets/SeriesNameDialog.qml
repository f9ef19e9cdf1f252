import QtQuick
import QtQuick.Controls
import Ciravo

// Asks for the name of a series made from chosen episodes (fixed Vietnamese texts). OK gives the
// trimmed text and does nothing while it is empty; Cancel, Escape or a tap outside give none.
Dialog {
    id: dialog
    property string suggestion: ""
    signal answered(string name) // empty: no name

    property bool done: false
    modal: true
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    title: Strings.seriesNameTitle
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function give(name) {
        if (done)
            return
        done = true
        close()
        answered(name)
    }

    onOpened: {
        done = false
        field.text = suggestion
        field.forceActiveFocus()
        field.selectAll()
    }
    onClosed: give("")

    background: Rectangle {
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        radius: 16
        color: Theme.sheet
    }
    header: Label {
        text: dialog.title
        padding: 24
        bottomPadding: 8
        color: Theme.sheetInk
        font.family: Theme.fontFamily
        font.pixelSize: 18
        font.bold: true
    }
    contentItem: TextField {
        id: field
        objectName: "seriesNameField"
        placeholderText: Strings.seriesNameHint
        color: Theme.sheetInk
        placeholderTextColor: Theme.sheetInkMuted
        font.family: Theme.fontFamily
        font.pixelSize: 15
        Accessible.name: Strings.seriesNameHint
        background: Rectangle {
            radius: 10
            color: Theme.sheet
            border.width: field.activeFocus ? 1.5 : 1
            border.color: field.activeFocus ? Theme.accent : Theme.sheetFieldBorder
        }
        onAccepted: okButton.clicked()
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 16
        spacing: 8
        AppButton {
            id: okButton
            text: Strings.seriesNameConfirm
            flat: true
            contentItem: Text {
                text: okButton.text
                color: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: {
                const name = field.text.trim()
                if (name.length > 0)
                    dialog.give(name)
            }
        }
        AppButton {
            text: Strings.cancel
            flat: true
            contentItem: Text {
                text: Strings.cancel
                color: Theme.sheetInkSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: dialog.give("")
        }
    }
}
