import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ciravo

// The sign-in sheet: a panel rising from the bottom of the window over a dimmed page. It opens on
// the device-code page and shows the page of the sign-in state's step. A successful sign-in emits
// signedIn(); the sheet is closed by whoever opened it (see AccountSheets).
Popup {
    id: loginSheet
    PopupName { popup: loginSheet; text: loginSheet.page ? loginSheet.page.title : "" }

    // What the pages' fields hold while the sheet is open (the registration fields survive a
    // visit to another page).
    property string deviceCode
    property string registerName
    property string registerEmail
    property string registerPassword
    property bool obscurePassword: true
    readonly property alias login: notifier
    readonly property string step: notifier.step
    readonly property Item page: pages.item
    signal signedIn()

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width : 560, 560)
    height: Math.min(parent ? parent.height : 720, scroller.contentHeight + topPadding + bottomPadding)
    x: Math.round(((parent ? parent.width : width) - width) / 2)
    y: (parent ? parent.height : height) - height
    topPadding: 28
    bottomPadding: 28
    leftPadding: 32
    rightPadding: 32

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary

    enter: Transition { NumberAnimation { property: "y"; from: loginSheet.parent ? loginSheet.parent.height : 0; duration: 220; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "y"; to: loginSheet.parent ? loginSheet.parent.height : 0; duration: 180; easing.type: Easing.InCubic } }

    background: Item {
        // Rounded top corners only: the lower half of the rounded panel is covered square.
        Rectangle { anchors.fill: parent; radius: 20; color: Theme.background }
        Rectangle { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom; height: parent.height / 2; color: Theme.background }
        Rectangle {
            anchors.top: parent.top
            anchors.topMargin: 10
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40; height: 4; radius: 2
            color: Theme.border
        }
    }

    contentItem: Flickable {
        id: scroller
        objectName: "loginSheetContent"
        clip: true
        contentWidth: width
        contentHeight: pages.item ? pages.item.implicitHeight : 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Loader {
            id: pages
            width: scroller.width
            sourceComponent: loginSheet.componentFor(notifier.step)
            onLoaded: Qt.callLater(function() { if (loginSheet.opened && item) item.focusFirst() })
        }
    }

    function componentFor(step) {
        switch (step) {
        case "otp": return otpPage
        case "password": return passwordPage
        case "register": return registerPage
        case "deviceCode": return deviceCodePage
        default: return emailPage
        }
    }

    Component { id: deviceCodePage; DeviceCodePage { sheet: loginSheet; login: notifier } }
    Component { id: emailPage; EmailPage { sheet: loginSheet; login: notifier } }
    Component { id: otpPage; OtpPage { sheet: loginSheet; login: notifier } }
    Component { id: passwordPage; PasswordPage { sheet: loginSheet; login: notifier } }
    Component { id: registerPage; RegisterPage { sheet: loginSheet; login: notifier } }

    LoginNotifier {
        id: notifier
        onSucceeded: loginSheet.signedIn()
    }

    // The reset e-mail: asked for, then the outcome in a snack bar.
    property bool awaitingReset: false
    readonly property LoginErrorTexts errorTexts: LoginErrorTexts {}
    property Component resetDialog: Component { ConfirmDialog {} }

    function askPasswordReset() {
        console.info("[LoginSheet] Reset dialog for email: " + notifier.email)
        const dialog = resetDialog.createObject(loginSheet.parent, {
            title: Strings.forgotPasswordTitle,
            message: Strings.resetPasswordPrompt.replace("{email}", notifier.email),
            cancelText: Strings.dialogCancel,
            confirmText: Strings.send
        })
        dialog.answered.connect(function(yes) {
            if (!yes || !loginSheet.opened)
                return
            loginSheet.awaitingReset = true
            notifier.sendPasswordReset()
            loginSheet.reportResetIfDone()
        })
        dialog.open()
    }

    function reportResetIfDone() {
        if (!awaitingReset || notifier.isResetLoading)
            return
        awaitingReset = false
        const error = notifier.resetError
        const failed = error !== undefined && error !== null
        SnackBars.show(loginSheet.parent, failed ? errorTexts.translate(error) : Strings.resetEmailSent, 3000)
    }

    Connections {
        target: notifier
        function onStateChanged() { loginSheet.reportResetIfDone() }
    }

    onOpened: {
        // The sheet opens on the device-code page; the first field gets focus shortly after.
        Qt.callLater(function() { if (loginSheet.opened) notifier.goToDeviceCode() })
        focusTimer.start()
    }
    Timer {
        id: focusTimer
        interval: 350
        onTriggered: if (loginSheet.opened && loginSheet.page) loginSheet.page.focusFirst()
    }
}
