import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// Password sign-in for an account of the identity service, with the password reset.
SheetPage {
    id: page
    required property var sheet
    required property LoginNotifier login
    readonly property bool canSubmit: login.password.length > 0 && !login.isLoading

    title: Strings.enterPassword
    subtitle: login.email
    focusFirst: function() { passwordField.input.forceActiveFocus() }

    PasswordField {
        id: passwordField
        objectName: "passwordField"
        Layout.fillWidth: true
        placeholderText: Strings.password
        enabled: !page.login.isLoading
        obscured: page.sheet.obscurePassword
        onToggleObscured: page.sheet.obscurePassword = !page.sheet.obscurePassword
        Component.onCompleted: text = page.login.password
        input.onTextChanged: if (input.text !== page.login.password) page.login.setPassword(input.text)
        onAccepted: if (page.canSubmit) page.login.submitPassword()
    }
    ShakingErrorText {
        Layout.fillWidth: true
        text: page.errorTexts.translate(page.login.passwordError)
    }
    BusyAccentButton {
        Layout.fillWidth: true
        text: Strings.login
        busy: page.login.isLoading
        enabled: page.canSubmit
        onClicked: page.login.submitPassword()
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 24
        LinkButton {
            text: Strings.back
            enabled: !page.login.isLoading
            onClicked: page.login.goBackToEmail()
        }
        LinkButton {
            text: Strings.forgotPassword
            enabled: !page.login.isLoading
            onClicked: page.sheet.askPasswordReset()
        }
    }
}
