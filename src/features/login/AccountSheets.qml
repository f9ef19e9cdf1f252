pragma Singleton
import QtQuick

// Opens the account sheets over the window of any item:
//   AccountSheets.showLoginSheet(item, function() { ...after sign-in... })
//   AccountSheets.showDeviceLoginCodeDialog(item)
// (Singletons of this module import nothing of it: the loader would see a cycle.)
QtObject {
    id: sheets

    property Component loginSheet: Qt.createComponent("qrc:/qt/qml/Ciravo/features/login/LoginSheet.qml")
    property Component deviceCodeDialog: Qt.createComponent("qrc:/qt/qml/Ciravo/features/login/DeviceLoginCodeDialog.qml")

    // The topmost item of the window holding `context` (an item or a popup).
    function windowRoot(context) {
        let item = context
        while (item && item.parent)
            item = item.parent
        return item
    }

    // Opens the sign-in sheet. After a successful sign-in the sheet closes and then `onDone` runs.
    // Returns the sheet (closed sheets destroy themselves).
    function showLoginSheet(context, onDone) {
        const root = windowRoot(context)
        if (!root)
            return null
        const sheet = loginSheet.createObject(root)
        let succeeded = false
        sheet.signedIn.connect(function() {
            succeeded = true
            sheet.close()
        })
        sheet.closed.connect(function() {
            sheet.destroy()
            if (succeeded && onDone)
                Qt.callLater(onDone)
        })
        sheet.open()
        return sheet
    }

    // Publishes a login code for another device and shows it; signed out, it only says so.
    function showDeviceLoginCodeDialog(context) {
        const root = windowRoot(context)
        if (!root)
            return null
        return deviceCodeDialog.createObject(root)
    }
}
