import QtQuick
import Ciravo

// Turns the error keys of the sign-in state into the texts of the interface language. A key that
// is not known (the identity service's own message) is shown as it is.
QtObject {
    readonly property var fieldOfKey: ({
        "somethingWentWrong": "genericError",
        "otpIncorrect": "invalidOtp",
        "enterPassword": "passwordRequired",
        "loginFailed": "loginFailed",
        "wrongPasswordOrUnregistered": "wrongPasswordOrUnregistered",
        "accountNotFound": "accountNotFound",
        "invalidEmail": "invalidEmail",
        "userDisabled": "accountDisabled",
        "enterDisplayName": "displayNameRequired",
        "enterEmail": "emailRequired",
        "passwordMinLength": "passwordTooShort",
        "registerFailed": "registrationFailed",
        "emailAlreadyInUse": "emailAlreadyRegistered",
        "weakPassword": "weakPassword",
        "registerDisabled": "emailSignUpDisabled"
    })

    // An error of the e-mail, one-time-code, password or registration page; "" when there is none.
    function translate(key) {
        if (key === undefined || key === null)
            return ""
        const text = String(key)
        if (Object.prototype.hasOwnProperty.call(fieldOfKey, text))
            return Strings[fieldOfKey[text]]
        return text
    }

    // An error of the device-code page; "" when there is none.
    function translateDeviceCode(key) {
        if (key === undefined || key === null)
            return ""
        const text = String(key)
        if (text === "invalidCode")
            return Strings.deviceCodeInvalid
        if (text === "somethingWentWrong")
            return Strings.deviceCodeFailed
        return text
    }

    // The first error of the registration page: display name, then e-mail, then password.
    function firstOf(keys) {
        for (let i = 0; i < keys.length; ++i) {
            if (keys[i] !== undefined && keys[i] !== null)
                return keys[i]
        }
        return null
    }
}
