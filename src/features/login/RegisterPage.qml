import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// A new account of the identity service: display name, e-mail and password.
SheetPage {
    id: page
    required property var sheet
    required property LoginNotifier login
    readonly property bool filled: sheet.registerName.length > 0 && sheet.registerEmail.length > 0
                                   && sheet.registerPassword.length > 0
    readonly property bool canSubmit: filled && !login.isLoading

    title: Strings.register
    focusFirst: function() { nameField.input.forceActiveFocus() }

    Component.onCompleted: {
        if (sheet.registerEmail.length === 0)
            sheet.registerEmail = login.email
        // The fields keep what was typed on an earlier visit; the state follows them.
        if (login.displayName !== sheet.registerName)
            login.setDisplayName(sheet.registerName)
        if (login.email !== sheet.registerEmail)
            login.setEmail(sheet.registerEmail)
        if (login.password !== sheet.registerPassword)
            login.setPassword(sheet.registerPassword)
        nameField.text = sheet.registerName
        emailField.text = sheet.registerEmail
        passwordField.text = sheet.registerPassword
    }

    function submitIfFilled() {
        if (canSubmit)
            login.submitRegister()
    }

    AppTextField {
        id: nameField
        objectName: "displayNameField"
        Layout.fillWidth: true
        placeholderText: Strings.displayName
        enabled: !page.login.isLoading
        input.onTextChanged: {
            if (input.text === page.sheet.registerName)
                return
            page.sheet.registerName = input.text
            page.login.setDisplayName(input.text)
        }
        onAccepted: page.submitIfFilled()
    }
    AppTextField {
        id: emailField
        objectName: "registerEmailField"
        Layout.fillWidth: true
        placeholderText: Strings.emailHint
        enabled: !page.login.isLoading
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        input.onTextChanged: {
            if (input.text === page.sheet.registerEmail)
                return
            page.sheet.registerEmail = input.text
            page.login.setEmail(input.text)
        }
        onAccepted: page.submitIfFilled()
    }
    PasswordField {
        id: passwordField
        objectName: "registerPasswordField"
        Layout.fillWidth: true
        placeholderText: Strings.passwordMinHint
        enabled: !page.login.isLoading
        obscured: page.sheet.obscurePassword
        onToggleObscured: page.sheet.obscurePassword = !page.sheet.obscurePassword
        input.onTextChanged: {
            if (input.text === page.sheet.registerPassword)
                return
            page.sheet.registerPassword = input.text
            page.login.setPassword(input.text)
        }
        onAccepted: page.submitIfFilled()
    }
    ShakingErrorText {
        Layout.fillWidth: true
        text: page.errorTexts.translate(page.errorTexts.firstOf([page.login.displayNameError,
                                                                page.login.emailError,
                                                                page.login.passwordError]))
    }
    BusyAccentButton {
        Layout.fillWidth: true
        text: Strings.register
        busy: page.login.isLoading
        enabled: page.canSubmit
        onClicked: page.login.submitRegister()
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
            text: Strings.haveAccountLogIn
            enabled: !page.login.isLoading
            onClicked: page.login.goToLogin()
        }
    }
}
