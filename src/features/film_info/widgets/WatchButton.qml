import QtQuick
import QtQuick.Controls
import Ciravo

// "Xem tiếp" when an episode can be resumed, else "Xem phim". Takes the keyboard focus (then drawn
// white with an accent glow); Enter, the keypad's Enter and Select press it like a click.
AppAbstractButton {
    id: button
    property bool resume: false
    signal activated()

    text: resume ? Strings.watchResume : Strings.watchStart
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitHeight: 44
    implicitWidth: row.implicitWidth + 40
    Accessible.role: Accessible.Button
    Accessible.name: text
    onClicked: button.activated()
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
            event.accepted = true
            button.activated()
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 26
            color: Theme.none
            border.width: 4
            border.color: Theme.accentGlow
            visible: button.activeFocus
        }
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: button.activeFocus ? Theme.focusFill
                 : button.down ? Theme.accentDark
                 : button.hovered ? Qt.lighter(Theme.accent, 1.08) : Theme.accent
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "play"
                color: button.activeFocus ? Theme.accent : Theme.textOnPrimary
                size: 20
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: button.activeFocus ? Theme.accent : Theme.textOnPrimary
                font: Theme.bodyBold
            }
        }
    }
}
