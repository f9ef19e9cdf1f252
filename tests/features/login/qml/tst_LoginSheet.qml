import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

// The sign-in sheet on a window of its own: its first page, the device-code field's rules, the
// page links, the enabled rules and the shaking error text.
Item {
    id: root
    width: 900
    height: 760

    TestCase {
        name: "LoginSheet"
        when: windowShown

        property var sheet: null
        SignalSpy { id: closedSpy; signalName: "closed" }

        function init() {
            AppLocale.setLocale("en")
            sheet = AccountSheets.showLoginSheet(root, null)
            verify(sheet)
            closedSpy.clear()
            closedSpy.target = sheet
            tryCompare(sheet, "opened", true)
            tryCompare(sheet, "step", "deviceCode")
            waitForRendering(root)
        }

        function cleanup() {
            if (closedSpy.count === 0) {
                sheet.close()
                closedSpy.wait()
            }
            sheet = null
        }

        function find(name) {
            const item = findChild(sheet.contentItem, name)
            verify(item, name)
            return item
        }

        function submitButton() { return find("deviceCodeSubmit") }

        function test_opensOnTheDeviceCodePage() {
            compare(sheet.page.title, Strings.deviceCodeTitle)
            const field = find("deviceCodeField")
            tryVerify(function() { return field.input.activeFocus })
        }

        function test_deviceCodeField() {
            const field = find("deviceCodeField")
            field.input.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_1)
            compare(field.text, "AB1")
            verify(!submitButton().enabled)
            keyClick(Qt.Key_C)
            compare(field.text, "AB1C")
            verify(submitButton().enabled)
            keyClick(Qt.Key_D) // a fifth is refused
            compare(field.text, "AB1C")
            compare(sheet.deviceCode, "AB1C")
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Minus)
            compare(field.text, "AB1")
            verify(!submitButton().enabled)
        }

        function test_anEditHidesTheError() {
            const field = find("deviceCodeField")
            sheet.login.setDeviceCodeError("invalidCode")
            const error = findChild(sheet.contentItem, "errorText")
            compare(error.text, Strings.deviceCodeInvalid)
            field.input.forceActiveFocus()
            keyClick(Qt.Key_Z)
            compare(sheet.login.deviceCodeError, "")
            verify(!error.parent.visible)
        }

        // An unknown code comes back refused by the back end.
        function test_enterWithFourCharactersSubmits() {
            const field = find("deviceCodeField")
            field.input.forceActiveFocus()
            for (const k of [Qt.Key_Q, Qt.Key_Q, Qt.Key_Q])
                keyClick(k)
            keyClick(Qt.Key_Return) // three characters: nothing
            verify(!sheet.login.isLoading)
            keyClick(Qt.Key_Q)
            compare(field.input.text.length, 4)
            keyClick(Qt.Key_Return)
            // On a busy machine the back end's answer can arrive while the key event is still being
            // delivered, so the busy state is checked while it lasts; the answer proves the submit.
            if (sheet.login.isLoading) {
                verify(!field.enabled)
                verify(submitButton().busy)
            }
            tryCompare(sheet.login, "isLoading", false, 10000)
            compare(sheet.login.deviceCodeError, "invalidCode")
            verify(field.enabled)
        }

        function test_linksBetweenPages() {
            sheet.login.goBackToEmail()
            tryCompare(sheet, "step", "email")
            compare(sheet.page.title, Strings.login)
            const email = find("emailField")
            email.input.forceActiveFocus()
            keyClick(Qt.Key_X)
            compare(sheet.login.email, "x")
            sheet.login.goToRegister()
            tryCompare(sheet, "step", "register")
            compare(sheet.page.title, Strings.register)
            sheet.login.goToLogin()
            tryCompare(sheet, "step", "password")
            compare(sheet.page.title, Strings.enterPassword)
            compare(sheet.page.subtitle, "x")
            sheet.login.goToDeviceCode()
            tryCompare(sheet, "step", "deviceCode")
        }

        function test_registrationFieldFilledFromTheEmail() {
            sheet.login.goBackToEmail()
            tryCompare(sheet, "step", "email")
            find("emailField").text = ""
            sheet.login.setEmail("new@ciravo.test")
            sheet.login.goToRegister()
            tryCompare(sheet, "step", "register")
            compare(find("registerEmailField").text, "new@ciravo.test")
            compare(sheet.registerEmail, "new@ciravo.test")
        }

        function test_passwordEyeIsShared() {
            sheet.login.goBackToEmail()
            sheet.login.goToLogin()
            tryCompare(sheet, "step", "password")
            const field = find("passwordField")
            compare(field.input.echoMode, TextInput.Password)
            sheet.obscurePassword = false
            compare(field.input.echoMode, TextInput.Normal)
            sheet.login.goToRegister()
            tryCompare(sheet, "step", "register")
            compare(find("registerPasswordField").input.echoMode, TextInput.Normal)
        }

        function test_errorsShake() {
            sheet.login.goBackToEmail()
            sheet.login.goToLogin()
            tryCompare(sheet, "step", "password")
            sheet.login.submitPassword() // empty: "enterPassword"
            const error = findChild(sheet.contentItem, "errorText")
            tryCompare(error, "text", "Please enter password")
            tryVerify(function() { return error.parent.shaking })
            tryVerify(function() { return !error.parent.shaking })
            fuzzyCompare(error.x, 0, 0.001) // at rest when the shake is over
        }

        function test_shakeOffset_data() {
            return [
                { tag: "start", v: 0, x: 0 },
                { tag: "one twelfth", v: 1 / 12, x: 8 * Math.exp(-0.25) },
                { tag: "a quarter", v: 0.25, x: 8 * Math.sin(1.5 * Math.PI) * Math.exp(-0.75) },
                { tag: "end", v: 1, x: 0 }
            ]
        }

        function test_shakeOffset(data) {
            sheet.login.goBackToEmail()
            sheet.login.goToLogin()
            tryCompare(sheet, "step", "password")
            const error = findChild(sheet.contentItem, "errorText").parent
            error.progress = data.v
            fuzzyCompare(error.offset, data.x, 0.0001)
        }

        function test_escapeCloses() {
            keyClick(Qt.Key_Escape)
            closedSpy.wait()
        }
    }
}
