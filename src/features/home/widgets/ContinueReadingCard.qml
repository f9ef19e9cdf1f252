import QtQuick
import QtQuick.Controls
import Ciravo

// The card that resumes the last opened file: its cover, "watching", its title and, when known, the
// progress label with a bar. The whole card is one tap target.
AppAbstractButton {
    id: card
    property var file: null       // the last opened file (a map of its fields)
    property var progress: null   // its progress, when known
    readonly property string title: file ? (file.title || file.displayName || file.name || "") : ""
    readonly property bool hasProgress: progress !== null && progress !== undefined && progress.total > 0
    readonly property real fraction: hasProgress ? Math.max(0, Math.min(1, progress.current / progress.total)) : 0

    hoverEnabled: true
    implicitHeight: 104
    Accessible.role: Accessible.Button
    Accessible.name: Strings.watching + ": " + title

    background: Item {
        Rectangle {
            // A soft shadow: a slightly larger, faint rectangle under the card.
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.leftMargin: 1
            anchors.rightMargin: -1
            anchors.bottomMargin: -4
            radius: 15
            color: Theme.cardShadow
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: card.hovered ? Theme.container : Theme.surface
            border.width: 1
            border.color: Theme.border
        }
    }
    contentItem: Item {
        CoverImage {
            id: cover
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 72
            height: 72
            radius: 10
            source: card.file && card.file.coverPath ? card.file.coverPath : ""
            decodeWidth: 200
            surroundColor: card.hovered ? Theme.container : Theme.surface
            placeholderIcon: "film"
            placeholderIconSize: 28
        }
        Column {
            anchors.left: cover.right
            anchors.leftMargin: 16
            anchors.right: playIcon.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Rectangle {
                radius: 10
                height: 20
                width: pill.implicitWidth + 18
                color: Theme.accentTint
                Row {
                    id: pill
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle { width: 6; height: 6; radius: 3; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: Strings.watching
                        color: Theme.primary
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        font.bold: true
                        font.letterSpacing: 0.8
                    }
                }
            }
            Text {
                width: parent.width
                text: card.title
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item {
                visible: card.hasProgress
                width: parent.width
                height: 16
                Text {
                    anchors.left: parent.left
                    anchors.right: percent.left
                    anchors.rightMargin: 8
                    text: card.hasProgress ? card.progress.label : ""
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
                Text {
                    id: percent
                    anchors.right: parent.right
                    text: Math.round(card.fraction * 100) + "%"
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.bold: true
                }
            }
            Rectangle {
                visible: card.hasProgress
                width: parent.width
                height: 4
                radius: 2
                color: Theme.border
                Rectangle {
                    width: parent.width * card.fraction
                    height: parent.height
                    radius: 2
                    color: Theme.accent
                }
            }
        }
        Rectangle {
            id: playIcon
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: Theme.accent
            opacity: card.hovered ? 1 : 0.9
            Icon { anchors.centerIn: parent; name: "play"; color: Theme.textOnPrimary; size: 22 }
        }
    }
}
