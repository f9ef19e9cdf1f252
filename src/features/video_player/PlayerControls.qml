import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// The controls over the video: the top bar (back, title), the centre (replay 10, play or pause,
// forward 10) and the bottom bar (position and length, subtitle, audio and full-screen buttons
// above the seek bar). Fades in and out with `shown`.
Item {
    id: controls
    objectName: "playerControls"
    required property VideoPlayerScreenState playerState
    property bool shown: true
    readonly property MediaPlayer player: playerState.player
    readonly property VideoPlayerController controller: playerState.controller
    readonly property bool fullScreenOn: DesktopFullScreen.active
    // Any use of the controls keeps them shown; after a click the keyboard goes back to the video.
    signal activity()
    signal interacted()

    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 300 } }

    // Keeps the controls shown while the pointer moves over them.
    component Hover: HoverHandler {
        onPointChanged: controls.activity()
    }

    component PlayerButton: AppToolButton {
        id: button
        property string iconName
        property int iconSize: 26
        property string tip
        focusPolicy: Qt.NoFocus
        contentItem: Icon { name: button.iconName; color: Theme.onMedia; size: button.iconSize }
        ToolTip.visible: hovered && tip.length > 0
        ToolTip.text: tip
        ToolTip.delay: 500
        Accessible.name: tip
        onClicked: controls.interacted()
    }

    // Top bar.
    Rectangle {
        id: topBar
        width: parent.width
        height: 64
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.mediaScrimTop }
            GradientStop { position: 1; color: Theme.mediaScrimClear }
        }
        Hover {}
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 8
            PlayerButton {
                objectName: "backButton"
                iconName: "arrow-back"
                iconSize: 24
                tip: Strings.playerBack
                onClicked: controls.playerState.goBack()
            }
            Label {
                objectName: "playerTitle"
                Layout.fillWidth: true
                text: controls.playerState.title
                color: Theme.onMedia
                font: Theme.heading3
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // Centre.
    Row {
        anchors.centerIn: parent
        spacing: 40
        Hover {}
        PlayerButton {
            objectName: "replay10Button"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "replay-10"
            iconSize: 36
            tip: Strings.playerReplay10
            onClicked: controls.playerState.seekBy(-10)
        }
        PlayerButton {
            objectName: "playPauseButton"
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool playing: controls.player !== null && !controls.player.paused
            iconName: playing ? "pause" : "play"
            iconSize: 56
            tip: playing ? Strings.playerPause : Strings.playerPlay
            background: Rectangle { radius: width / 2; color: Theme.mediaButton }
            onClicked: controls.playerState.togglePlay()
        }
        PlayerButton {
            objectName: "forward10Button"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "forward-10"
            iconSize: 36
            tip: Strings.playerForward10
            onClicked: controls.playerState.seekBy(10)
        }
    }

    // Bottom bar.
    Rectangle {
        id: bottomBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 104
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.mediaScrimClear }
            GradientStop { position: 1; color: Theme.mediaScrimBottom }
        }
        Hover {}

        RowLayout {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            anchors.topMargin: 20
            height: 44
            spacing: 4

            Label {
                objectName: "positionText"
                text: controls.controller && controls.player
                      ? controls.controller.clock(controls.player.position) + " / " + controls.controller.clock(controls.player.duration)
                      : ""
                color: Theme.onMedia
                font: Theme.body
                Accessible.role: Accessible.StaticText
                Accessible.name: Strings.playerPosition + " " + text
            }
            Item { Layout.fillWidth: true }
            SubtitleTrackButton {
                player: controls.player
                controller: controls.controller
                focusPolicy: Qt.NoFocus
            }
            AudioTrackButton {
                player: controls.player
                focusPolicy: Qt.NoFocus
            }
            PlayerButton {
                objectName: "fullScreenButton"
                iconName: controls.fullScreenOn ? "fullscreen-exit" : "fullscreen"
                tip: controls.fullScreenOn ? Strings.playerExitFullScreen : Strings.playerEnterFullScreen
                onClicked: controls.playerState.toggleFullScreen()
            }
        }

        Slider {
            id: seekBar
            objectName: "seekBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.bottomMargin: 4
            focusPolicy: Qt.NoFocus
            from: 0
            to: controls.player && controls.player.duration > 0 ? controls.player.duration : 1
            enabled: controls.player !== null && controls.player.duration > 0
            Material.accent: Theme.error
            Accessible.name: Strings.playerSeekBar
            Binding on value {
                when: !seekBar.pressed
                value: controls.player ? controls.player.position : 0
            }
            onMoved: {
                controls.activity()
                if (controls.player)
                    controls.player.seekTo(value)
            }
            onPressedChanged: if (!pressed) controls.interacted()
        }
    }
}
