import QtQuick
import QtQuick.Controls
import Ciravo

// The audio-track button of the player's bottom bar and its sheet. Shown once the engine has
// reported its audio tracks.
AppToolButton {
    id: button
    objectName: "audioButton"
    property MediaPlayer player

    visible: selector.audioAvailable
    ToolTip.visible: hovered
    ToolTip.text: Strings.audioTracks
    Accessible.name: Strings.audioTracks
    contentItem: Icon { name: "audio-track"; color: Theme.onMedia; size: 22 }
    onClicked: sheet.open()

    TrackSelector { id: selector; player: button.player }

    TrackSheet {
        id: sheet
        objectName: "audioSheet"
        heading: Strings.audioTracks
        maxHeightRatio: 0.55
        Repeater {
            model: selector.audioEntries
            TrackRow {
                label: modelData.label
                current: modelData.current
                onClicked: {
                    selector.selectAudio(modelData.id)
                    sheet.close()
                }
            }
        }
    }
}
