import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// Asks before the library and watch history of this device are deleted: the maker's web domain
// must be typed first. Closes with finished(true) only then, finished(false) otherwise.
ConfirmDialog {
    id: dialog
    property string domain: SupportLinks.makerDomain
    readonly property bool confirmed: field.text.trim() === domain
    signal finished(bool confirmed)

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
        objectName: "confirmField"
        Layout.fillWidth: true
        placeholderText: dialog.domain
        onAccepted: if (dialog.confirmed) { dialog.answer = true; dialog.close() }
    }
    onOpened: field.input.forceActiveFocus()
    onAnswered: (yes) => finished(yes)
}
