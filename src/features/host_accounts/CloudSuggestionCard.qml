import QtQuick
import QtQuick.Controls
import Ciravo

// An account synced from the cloud, offered for connecting: a rounded card outlined in the accent
// colour with a cloud icon, the heading in bold, the account on one line and an arrow. The whole
// card is the tap target.
AppAbstractButton {
    id: card
    property bool dark: Theme.dark
    property string title
    property string subtitle

    implicitHeight: 68
    padding: 14
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: title + ": " + subtitle
    Keys.onReturnPressed: card.clicked()
    Keys.onSpacePressed: card.clicked()

    background: Rectangle {
        radius: 12
        color: card.down ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.20)
             : card.hovered ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
             : Theme.accentTint
        border.color: Theme.accent
        border.width: card.visualFocus ? 2 : 1.5
    }

    contentItem: Row {
        spacing: 12
        Icon {
            id: cloudIcon
            anchors.verticalCenter: parent.verticalCenter
            name: "cloud-download"
            color: Theme.accent
            size: 28
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: card.availableWidth - cloudIcon.width - arrow.width - 24
            spacing: 2
            Text {
                width: parent.width
                text: card.title
                font: Theme.bodyBold
                color: card.dark ? Theme.onMedia : Theme.text
                elide: Text.ElideRight
            }
            Text {
                objectName: "suggestionSubtitle"
                width: parent.width
                text: card.subtitle
                font: Theme.body
                color: Theme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Icon {
            id: arrow
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow-forward"
            color: Theme.accent
            size: 20
        }
    }
}
