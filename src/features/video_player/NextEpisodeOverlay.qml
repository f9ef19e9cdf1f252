import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// The offer of the next file when one ends: the countdown, the next file's title and the two
// buttons "watch now" and "cancel".
Rectangle {
    id: overlay
    property string title
    property int seconds
    signal watchNow()
    signal cancelled()

    width: 260
    height: column.implicitHeight + 32
    radius: 12
    color: Theme.mediaPanel
    border.color: Theme.mediaPanelBorder
    Accessible.role: Accessible.Dialog
    Accessible.name: Strings.nextEpisodeInN(overlay.seconds)

    // Clicks on the panel stay on it.
    MouseArea { anchors.fill: parent }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8

        Label {
            objectName: "countdownText"
            text: Strings.nextEpisodeInN(overlay.seconds)
            color: Theme.onMediaSecondary
            font: Theme.bodySmall
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            objectName: "nextTitle"
            Layout.fillWidth: true
            text: overlay.title
            color: Theme.onMedia
            font: Theme.bodyBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            AppButton {
                objectName: "watchNowButton"
                Layout.fillWidth: true
                focusPolicy: Qt.NoFocus
                text: Strings.watchNow
                highlighted: true
                Material.accent: Theme.accent
                Material.foreground: Theme.onMedia
                onClicked: overlay.watchNow()
            }
            AppButton {
                objectName: "cancelNextButton"
                focusPolicy: Qt.NoFocus
                text: Strings.cancel
                flat: true
                Material.foreground: Theme.onMedia
                onClicked: overlay.cancelled()
            }
        }
    }
}
