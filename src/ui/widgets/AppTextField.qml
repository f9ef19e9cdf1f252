import QtQuick
import QtQuick.Controls
import Ciravo

// The text field of the theme: filled with the card surface, outlined with radius 10, the accent
// outline when focused, and an error text under it.
Column {
    id: field
    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias echoMode: input.echoMode
    property alias validator: input.validator
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input
    property string errorText: ""
    readonly property bool hasError: errorText.length > 0
    signal accepted()

    spacing: 4

    TextField {
        id: input
        width: parent.width
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        color: Theme.text
        placeholderTextColor: Theme.textSecondary
        selectionColor: Theme.accentTint
        selectedTextColor: Theme.text
        font: Theme.body
        Accessible.name: placeholderText
        onAccepted: field.accepted()
        background: Rectangle {
            radius: 10
            color: Theme.surface
            border.width: input.activeFocus ? 1.5 : 1
            border.color: field.hasError || input.activeFocus ? Theme.accent : Theme.border
        }
    }
    Text {
        visible: field.hasError
        width: parent.width
        leftPadding: 16
        text: field.errorText
        color: Theme.accent
        font: Theme.bodySmall
        wrapMode: Text.Wrap
    }
}
