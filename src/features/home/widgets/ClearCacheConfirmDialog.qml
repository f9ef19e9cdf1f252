import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// Asks before the library and watch history of this device are deleted: the maker's domain must
// be typed first. answered(true) only then.
ConfirmDialog {
    id: dialog
    // The text to type (the maker's web domain).
    property string word
    readonly property bool confirmed: field.text.trim() === word

    title: Strings.clearData
    message: Strings.clearDataConfirm
    cancelText: Strings.cancel
    confirmText: Strings.delete
    destructive: true
    confirmEnabled: confirmed

    Label {
        Layout.fillWidth: true
        text: Strings.clearDataTypeToConfirm
        color: Theme.text
        font: Theme.body
        wrapMode: Text.Wrap
    }
    AppTextField {
        id: field
        objectName: "clearDataField"
        Layout.fillWidth: true
        placeholderText: dialog.word
        onAccepted: if (dialog.confirmed) { dialog.answer = true; dialog.close() }
    }
    onOpened: field.input.forceActiveFocus()
}
