import QtQuick
import QtQuick.Controls
import Ciravo

// A password field of the theme with an eye button that shows or hides the text. `obscured` is
// shared by the sheet's password fields.
AppTextField {
    id: field
    property bool obscured: true
    signal toggleObscured()

    echoMode: obscured ? TextInput.Password : TextInput.Normal
    input.rightPadding: 48

    AppToolButton {
        id: eye
        parent: field.input
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        readonly property string tip: field.obscured ? Strings.showPassword : Strings.hidePassword
        Accessible.name: tip
        ToolTip.text: tip
        ToolTip.visible: hovered
        ToolTip.delay: 600
        contentItem: Icon { name: field.obscured ? "eye" : "eye-off"; color: Theme.textSecondary; size: 20 }
        onClicked: field.toggleObscured()
    }
}
