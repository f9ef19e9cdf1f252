import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The first page of the e-mail sign-in: the back end tells whether a one-time code or a password
// follows.
SheetPage {
    id: page
    required property var sheet
    required property LoginNotifier login
    readonly property bool canSubmit: login.email.length > 0 && !login.isLoading

    title: Strings.login
    focusFirst: function() { emailField.input.forceActiveFocus() }

    AppTextField {
        id: emailField
        objectName: "emailField"
        Layout.fillWidth: true
        placeholderText: Strings.emailHint
        enabled: !page.login.isLoading
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        Component.onCompleted: text = page.login.email
        input.onTextChanged: if (input.text !== page.login.email) page.login.setEmail(input.text)
        onAccepted: if (page.canSubmit) page.login.submitEmail()
    }
    ShakingErrorText {
        Layout.fillWidth: true
        shakes: false
        text: page.errorTexts.translate(page.login.emailError)
    }
    BusyAccentButton {
        Layout.fillWidth: true
        text: Strings.continueButton
        busy: page.login.isLoading
        enabled: page.canSubmit
        onClicked: page.login.submitEmail()
    }
    OutlinedButton {
        Layout.fillWidth: true
        text: Strings.registerNewAccount
        enabled: !page.login.isLoading
        onClicked: {
            page.sheet.registerEmail = page.login.email
            page.login.goToRegister()
        }
    }
    LinkButton {
        Layout.alignment: Qt.AlignHCenter
        text: Strings.signInWithPhoneCode
        enabled: !page.login.isLoading
        onClicked: page.login.goToDeviceCode()
    }
}
