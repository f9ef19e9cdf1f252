import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The one-time code the back end mailed; the sixth digit signs in.
SheetPage {
    id: page
    required property var sheet
    required property LoginNotifier login

    title: Strings.enterOtp
    subtitle: Strings.enterOtpSent
    focusFirst: function() {
        const otp = page.login.otp
        let i = 0
        while (i < otp.length - 1 && otp[i].length > 0)
            ++i
        boxes.focusBox(i)
    }

    OtpInput {
        id: boxes
        objectName: "otpInput"
        Layout.alignment: Qt.AlignHCenter
        digits: page.login.otp
        enabled: !page.login.isLoading
        onDigitEdited: (index, digit) => page.login.setOtpDigit(index, digit)
    }
    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredHeight: 32
        Layout.preferredWidth: 32
        visible: page.login.isLoading
        running: visible
        Accessible.ignored: true
    }
    ShakingErrorText {
        Layout.fillWidth: true
        text: page.errorTexts.translate(page.login.otpError)
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 24
        LinkButton {
            text: Strings.resendCode
            enabled: !page.login.isLoading
            onClicked: page.login.submitEmail()
        }
        LinkButton {
            text: Strings.back
            enabled: !page.login.isLoading
            onClicked: page.login.reset()
        }
    }
}
