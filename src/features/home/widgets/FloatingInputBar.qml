import QtQuick
import QtQuick.Controls
import Ciravo

// The floating bar at the bottom of the home screen through which codes, links and local files come
// in: history, the text line, the source button and send. Enter submits; the field keeps its text.
Item {
    id: bar
    property bool barEnabled: true
    property alias text: field.text
    property bool isPicking: false
    signal submitted(string text)
    signal filesPicked(var paths)
    signal historyRequested(Item anchor)
    signal sourceMenuRequested(Item anchor)

    height: 56

    readonly property bool canSend: barEnabled && field.text.trim().length > 0

    function submit() {
        if (!barEnabled)
            return
        const text = field.text.trim()
        if (text.length > 0)
            submitted(text)
    }
    // An entry chosen from the history: its input goes into the field and is submitted unchanged.
    function submitEntry(input) {
        field.text = input
        if (barEnabled)
            submitted(input)
    }
    function pickFiles() {
        if (!barEnabled || isPicking)
            return
        isPicking = true
        picker.open()
    }

    DeviceFilePicker {
        id: picker
        onPicked: function(paths) {
            bar.isPicking = false
            if (paths.length > 0)
                bar.filesPicked(paths)
        }
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 16
        color: Theme.inputBar
        border.width: 1
        border.color: field.activeFocus ? Theme.primary : Theme.border
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    Rectangle {
        // A soft shadow under the bar.
        z: -1
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: -6
        radius: 18
        color: Theme.inputBarShadow
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 10
        spacing: 4

        AppToolButton {
            id: historyButton
            objectName: "historyButton"
            anchors.verticalCenter: parent.verticalCenter
            enabled: bar.barEnabled
            ToolTip.visible: hovered
            ToolTip.text: Strings.history
            ToolTip.delay: 500
            Accessible.name: Strings.history
            contentItem: Icon { name: "history"; color: historyButton.enabled ? Theme.textSecondary : Theme.textMuted; size: 22 }
            onClicked: bar.historyRequested(bar)
        }
        TextField {
            id: field
            objectName: "inputField"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - historyButton.width - sourceButton.width - sendButton.width - parent.spacing * 3
            enabled: bar.barEnabled
            placeholderText: Strings.inputBarHint
            placeholderTextColor: Theme.textMuted
            color: Theme.text
            selectionColor: Theme.accentTint
            selectedTextColor: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 15
            background: null
            leftPadding: 6
            Accessible.name: placeholderText
            onAccepted: bar.submit()
        }
        AppToolButton {
            id: sourceButton
            objectName: "sourceButton"
            anchors.verticalCenter: parent.verticalCenter
            enabled: bar.barEnabled
            ToolTip.visible: hovered
            ToolTip.text: Strings.addFiles
            ToolTip.delay: 500
            Accessible.name: Strings.addFiles
            contentItem: Icon { name: "folder"; color: sourceButton.enabled ? Theme.textSecondary : Theme.textMuted; size: 22 }
            onClicked: bar.sourceMenuRequested(sourceButton)
        }
        AppAbstractButton {
            id: sendButton
            objectName: "sendButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            enabled: bar.canSend
            Accessible.role: Accessible.Button
            Accessible.name: Strings.send
            onClicked: bar.submit()
            background: Rectangle {
                radius: 10
                color: sendButton.enabled ? Theme.accentTint : Theme.none
            }
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "arrow-forward"
                    size: 20
                    color: sendButton.enabled ? Theme.primary : Theme.textMuted
                }
            }
        }
    }
}
