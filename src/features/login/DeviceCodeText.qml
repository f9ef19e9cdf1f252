pragma Singleton
import QtQuick

// What the device-code field keeps of typed or pasted text: letters A-Z and digits only, upper
// case, at most four characters.
QtObject {
    readonly property int length: 4

    function filtered(text) {
        return String(text).replace(/[^A-Za-z0-9]/g, "").toUpperCase().slice(0, length)
    }

    // The code to send for a field text, or "" when it is not a whole code.
    function codeOf(text) {
        const code = String(text).trim().toUpperCase()
        return code.length === length ? code : ""
    }
}
