import QtQuick
import QtTest
import Ciravo

// The texts the sign-in sheet shows for the state's error keys, in both languages, and what the
// device-code field keeps of what is typed.
TestCase {
    name: "LoginTexts"

    LoginErrorTexts { id: texts }

    function cleanup() { AppLocale.setLocale("en") }

    function test_translate_data() {
        return [
            { tag: "somethingWentWrong", key: "somethingWentWrong", en: "An error occurred, please try again later", vi: "Có lỗi xảy ra, thử lại sau" },
            { tag: "otpIncorrect", key: "otpIncorrect", en: "Invalid OTP code", vi: "Mã OTP không đúng" },
            { tag: "enterPassword", key: "enterPassword", en: "Please enter password", vi: "Vui lòng nhập mật khẩu" },
            { tag: "loginFailed", key: "loginFailed", en: "Login failed, please try again", vi: "Đăng nhập thất bại, vui lòng thử lại" },
            { tag: "wrongPasswordOrUnregistered", key: "wrongPasswordOrUnregistered", en: "Incorrect password or unregistered account", vi: "Mật khẩu không chính xác hoặc tài khoản chưa đăng ký" },
            { tag: "accountNotFound", key: "accountNotFound", en: "Account does not exist", vi: "Tài khoản không tồn tại trên hệ thống" },
            { tag: "invalidEmail", key: "invalidEmail", en: "Invalid email", vi: "Email không hợp lệ" },
            { tag: "userDisabled", key: "userDisabled", en: "This account has been disabled", vi: "Tài khoản này đã bị vô hiệu hóa" },
            { tag: "enterDisplayName", key: "enterDisplayName", en: "Please enter display name", vi: "Vui lòng nhập tên hiển thị" },
            { tag: "enterEmail", key: "enterEmail", en: "Please enter email", vi: "Vui lòng nhập email" },
            { tag: "passwordMinLength", key: "passwordMinLength", en: "Password must be 6 characters or more", vi: "Mật khẩu phải từ 6 ký tự trở lên" },
            { tag: "registerFailed", key: "registerFailed", en: "Registration failed, please try again", vi: "Đăng ký thất bại, vui lòng thử lại" },
            { tag: "emailAlreadyInUse", key: "emailAlreadyInUse", en: "This email is already registered", vi: "Email này đã được đăng ký tài khoản" },
            { tag: "weakPassword", key: "weakPassword", en: "Weak password", vi: "Mật khẩu quá yếu" },
            { tag: "registerDisabled", key: "registerDisabled", en: "Email/Password registration is not enabled on Firebase Console", vi: "Đăng ký bằng Email/Password chưa được kích hoạt trên Firebase Console" },
            { tag: "absent", key: undefined, en: "", vi: "" },
            { tag: "null", key: null, en: "", vi: "" },
            { tag: "the service's own message", key: "RESET_PASSWORD_EXCEED_LIMIT", en: "RESET_PASSWORD_EXCEED_LIMIT", vi: "RESET_PASSWORD_EXCEED_LIMIT" },
            { tag: "a key of the device-code page", key: "invalidCode", en: "invalidCode", vi: "invalidCode" },
            { tag: "not an own key", key: "toString", en: "toString", vi: "toString" }
        ]
    }

    function test_translate(data) {
        AppLocale.setLocale("en")
        compare(texts.translate(data.key), data.en)
        AppLocale.setLocale("vi")
        compare(texts.translate(data.key), data.vi)
    }

    function test_deviceCodeErrors_data() {
        return [
            { tag: "invalid code", key: "invalidCode", text: "Code không hợp lệ hoặc đã hết hạn. Vui lòng lấy code mới." },
            { tag: "failure", key: "somethingWentWrong", text: "Đã có lỗi xảy ra. Vui lòng thử lại." },
            { tag: "other text", key: "Hết giờ", text: "Hết giờ" },
            { tag: "empty", key: "", text: "" },
            { tag: "absent", key: undefined, text: "" }
        ]
    }

    function test_deviceCodeErrors(data) {
        for (const code of ["en", "vi"]) {
            AppLocale.setLocale(code)
            compare(texts.translateDeviceCode(data.key), data.text)
        }
    }

    function test_registrationShowsTheFirstError_data() {
        return [
            { tag: "display name first", keys: ["enterDisplayName", "enterEmail", "enterPassword"], first: "enterDisplayName" },
            { tag: "then e-mail", keys: [undefined, "enterEmail", "passwordMinLength"], first: "enterEmail" },
            { tag: "then password", keys: [null, undefined, "passwordMinLength"], first: "passwordMinLength" },
            { tag: "none", keys: [undefined, undefined, undefined], first: null }
        ]
    }

    function test_registrationShowsTheFirstError(data) {
        compare(texts.firstOf(data.keys), data.first)
    }

    function test_deviceCodeField_data() {
        return [
            { tag: "three characters upper-cased", typed: "ab1", kept: "AB1", code: "" },
            { tag: "a fourth makes a code", typed: "ab1c", kept: "AB1C", code: "AB1C" },
            { tag: "a fifth is refused", typed: "ab1cd", kept: "AB1C", code: "AB1C" },
            { tag: "punctuation and blanks dropped", typed: " ab-c2 ", kept: "ABC2", code: "ABC2" },
            { tag: "letters outside A-Z dropped", typed: "đa9ê", kept: "A9", code: "" },
            { tag: "nothing", typed: "", kept: "", code: "" }
        ]
    }

    function test_deviceCodeField(data) {
        const kept = DeviceCodeText.filtered(data.typed)
        compare(kept, data.kept)
        compare(DeviceCodeText.codeOf(kept), data.code)
    }
}
