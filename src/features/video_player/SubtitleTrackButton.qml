import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Ciravo

// The subtitle button of the player's bottom bar and its sheet: load a subtitle file, font size,
// background box, and the subtitle tracks.
AppToolButton {
    id: button
    objectName: "subtitleButton"
    property MediaPlayer player
    property VideoPlayerController controller

    ToolTip.visible: hovered
    ToolTip.text: Strings.subtitleTracks
    Accessible.name: Strings.subtitleTracks
    contentItem: Icon { name: selector.subtitlesOff ? "subtitles-off" : "subtitles"; color: Theme.onMedia; size: 22 }
    onClicked: sheet.open()

    TrackSelector { id: selector; player: button.player; controller: button.controller }

    FileDialog {
        id: picker
        title: Strings.subtitleTracks
        nameFilters: [Strings.subtitleTracks + " (*.srt *.ass *.ssa *.vtt *.sub)"]
        onAccepted: selector.addSubtitleFile(selectedFile.toString())
    }

    TrackSheet {
        id: sheet
        objectName: "subtitleSheet"
        heading: Strings.subtitleTracks
        maxHeightRatio: parent && parent.width > parent.height ? 0.92 : 0.75

        AppItemDelegate {
            id: addFile
            width: parent.width
            height: 48
            Accessible.name: Strings.addSubtitleFromFile
            background: Rectangle { color: addFile.hovered || addFile.pressed ? Theme.hover : Theme.none }
            contentItem: Row {
                spacing: 12
                leftPadding: 8
                Icon { anchors.verticalCenter: parent.verticalCenter; name: "upload"; color: Theme.text; size: 20 }
                Text { anchors.verticalCenter: parent.verticalCenter; text: Strings.addSubtitleFromFile; color: Theme.text; font: Theme.body }
            }
            onClicked: {
                sheet.close()
                picker.open()
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.border }
        Item {
            width: parent.width
            height: 52
            Text { anchors.left: parent.left; anchors.leftMargin: 20; anchors.verticalCenter: parent.verticalCenter; text: Strings.subtitleFontSize; color: Theme.text; font: Theme.body }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                AppToolButton {
                    objectName: "fontSmaller"
                    Accessible.name: Strings.subtitleFontSize + " −"
                    enabled: button.controller && button.controller.subFontSize >= 31
                    contentItem: Icon { name: "minus"; color: Theme.text; size: 18; opacity: parent.enabled ? 1 : 0.3 }
                    onClicked: button.controller.subFontSize = button.controller.subFontSize - 5
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    horizontalAlignment: Text.AlignHCenter
                    text: button.controller ? button.controller.subFontSize : ""
                    color: Theme.text
                    font: Theme.bodyBold
                }
                AppToolButton {
                    objectName: "fontLarger"
                    Accessible.name: Strings.subtitleFontSize + " +"
                    enabled: button.controller && button.controller.subFontSize <= 119
                    contentItem: Icon { name: "plus"; color: Theme.text; size: 18; opacity: parent.enabled ? 1 : 0.3 }
                    onClicked: button.controller.subFontSize = button.controller.subFontSize + 5
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.border }
        Item {
            width: parent.width
            height: 52
            Text { anchors.left: parent.left; anchors.leftMargin: 20; anchors.verticalCenter: parent.verticalCenter; text: Strings.subtitleBackground; color: Theme.text; font: Theme.body }
            AppSwitch {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                checked: button.controller ? button.controller.subBgEnabled : false
                Accessible.name: Strings.subtitleBackground
                onToggled: button.controller.subBgEnabled = checked
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.border }
        Repeater {
            model: selector.subtitleEntries
            TrackRow {
                label: modelData.label
                badge: modelData.badge
                current: modelData.current
                onClicked: {
                    selector.selectSubtitle(modelData.id)
                    sheet.close()
                }
            }
        }
    }
}
