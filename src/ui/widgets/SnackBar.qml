import QtQuick
import QtQuick.Controls
import Ciravo

// A short message at the bottom of the window that goes away by itself. Shown through
// SnackBars.show(); one at a time.
Popup {
    id: snack
    PopupName { popup: snack; text: snack.text }
    property string text
    property int duration: 2000
    property bool isError: false

    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    x: Math.round((parent ? parent.width : width) / 2 - width / 2)
    y: (parent ? parent.height : 0) - height - 24
    width: Math.min(560, (parent ? parent.width : 600) - 48)
    padding: 0
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }

    background: Rectangle {
        radius: 8
        color: snack.isError ? Theme.error : Theme.snackBar
    }
    contentItem: Label {
        objectName: "snackBarText"
        text: snack.text
        color: snack.isError ? Theme.textOnError : Theme.textOnSnackBar
        font: Theme.body
        wrapMode: Text.Wrap
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Timer {
        running: snack.opened
        interval: snack.duration
        onTriggered: snack.close()
    }
    onClosed: destroy()
}
