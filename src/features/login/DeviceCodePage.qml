import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// Sign-in with the four-character code another signed-in device shows.
SheetPage {
    id: page
    required property var sheet
    required property LoginNotifier login
    readonly property bool complete: sheet.deviceCode.length === DeviceCodeText.length

    title: Strings.deviceCodeTitle
    subtitle: Strings.deviceCodeHowTo
    focusFirst: function() { codeField.input.forceActiveFocus() }

    function submit() {
        const code = DeviceCodeText.codeOf(codeField.text)
        if (code.length === 0 || login.isLoading)
            return
        login.submitDeviceCode(code)
    }

    AppTextField {
        id: codeField
        objectName: "deviceCodeField"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 220
        placeholderText: Strings.deviceCodeHint
        enabled: !page.login.isLoading
        input.horizontalAlignment: TextInput.AlignHCenter
        input.font.pixelSize: 24
        input.font.bold: true
        input.font.letterSpacing: 6
        input.inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
        Component.onCompleted: text = page.sheet.deviceCode
        // Text changes of any origin (typing, a paste, a screen reader) go through the filter.
        input.onTextChanged: {
            const kept = DeviceCodeText.filtered(input.text)
            if (kept !== input.text) {
                const caret = Math.min(input.cursorPosition, kept.length)
                input.text = kept
                input.cursorPosition = caret
                return
            }
            if (kept === page.sheet.deviceCode)
                return
            page.sheet.deviceCode = kept
            const error = page.login.deviceCodeError
            if (error !== undefined && error !== null && String(error).length > 0)
                page.login.setDeviceCodeError("")
        }
        onAccepted: page.submit()
    }
    ShakingErrorText {
        Layout.fillWidth: true
        shakes: false
        text: page.errorTexts.translateDeviceCode(page.login.deviceCodeError)
    }
    BusyAccentButton {
        objectName: "deviceCodeSubmit"
        Layout.fillWidth: true
        text: Strings.deviceCodeLogin
        busy: page.login.isLoading
        enabled: page.complete && !page.login.isLoading
        onClicked: page.submit()
    }
    LinkButton {
        Layout.alignment: Qt.AlignHCenter
        text: Strings.deviceCodeBack
        enabled: !page.login.isLoading
        onClicked: page.login.goBackToEmail()
    }
}
