import QtQuick
import QtQuick.Controls
import Ciravo

// The error text of a sign-in page. It shakes sideways whenever a new error appears:
// 8 · sin(6πv) · e^(−3v) pixels, v running 0 to 1 in 400 ms through an elastic-in curve.
Item {
    id: root
    property string text
    // The e-mail and device-code pages show their errors without shaking.
    property bool shakes: true
    property real progress: 1
    readonly property real offset: 8 * Math.sin(6 * Math.PI * progress) * Math.exp(-3 * progress)
    readonly property bool shaking: shake.running

    function restartShake() {
        shake.stop()
        progress = 0
        shake.start()
    }

    implicitWidth: label.implicitWidth
    implicitHeight: text.length > 0 ? label.implicitHeight : 0
    visible: text.length > 0

    onTextChanged: if (shakes && text.length > 0) Qt.callLater(restartShake)

    NumberAnimation {
        id: shake
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 400
        easing.type: Easing.InElastic
    }

    Label {
        id: label
        objectName: "errorText"
        x: root.offset
        width: root.width
        text: root.text
        color: Theme.accent
        font: Theme.body
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
