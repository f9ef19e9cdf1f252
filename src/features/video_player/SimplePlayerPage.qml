import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// The player route's page until the full player screen exists: plays a registered file with
// play/pause, seeking and the audio and subtitle sheets.
Rectangle {
    id: page
    property string fileId
    property VideoPlayerController controller: null
    property string errorText: ""
    property bool ready: false
    readonly property MediaPlayer player: controller ? controller.player : null

    color: Theme.mediaBackground
    focus: true

    Component.onCompleted: {
        const created = VideoPlayerRegistry.createController(fileId)
        if (!created) {
            errorText = Strings.playerFileNotFound
            return
        }
        created.started.connect(() => page.ready = true)
        created.initFailed.connect(message => page.errorText = message)
        created.errorOccurred.connect(message => page.errorText = message)
        controller = created
        created.start()
    }
    Component.onDestruction: {
        if (controller)
            controller.close()
    }

    Keys.onSpacePressed: if (player) player.playOrPause()
    Keys.onLeftPressed: if (player) player.seekTo(Math.max(0, player.position - 10))
    Keys.onRightPressed: if (player) player.seekTo(player.position + 10)
    Keys.onEscapePressed: Router.pop()

    VideoSurface {
        id: surface
        objectName: "videoSurface"
        anchors.fill: parent
        player: page.player
        visible: page.errorText.length === 0
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: !page.ready && page.errorText.length === 0
        visible: running
    }

    Column {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 12
        visible: page.errorText.length > 0
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "error"; color: Theme.mediaError; size: 48 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.errorText
            color: Theme.onMedia
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Theme.body
        }
    }

    // Top bar: back and title.
    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 56
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.mediaScrimTop }
            GradientStop { position: 1; color: Theme.mediaScrimClear }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 8
            spacing: 8
            ToolButton {
                contentItem: Icon { name: "arrow-back"; color: Theme.onMedia; size: 22 }
                ToolTip.visible: hovered
                ToolTip.text: Strings.playerBack
                Accessible.name: Strings.playerBack
                onClicked: Router.pop()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: page.width - 120
                text: VideoPlayerRegistry.displayName(page.fileId)
                color: Theme.onMedia
                font: Theme.heading3
                elide: Text.ElideRight
            }
        }
    }

    // Bottom bar: seek bar, play/pause, time, tracks.
    Rectangle {
        objectName: "controls"
        visible: page.player !== null && page.errorText.length === 0
        anchors.bottom: parent.bottom
        width: parent.width
        height: 96
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.mediaScrimClear }
            GradientStop { position: 1; color: Theme.mediaScrimBottom }
        }

        Slider {
            id: seekBar
            objectName: "seekBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: buttons.top
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            from: 0
            to: page.player && page.player.duration > 0 ? page.player.duration : 1
            enabled: page.player && page.player.duration > 0
            Material.accent: Theme.mediaError
            Binding on value {
                when: !seekBar.pressed
                value: page.player ? page.player.position : 0
            }
            onMoved: if (page.player) page.player.seekTo(value)
        }

        RowLayout {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            height: 44
            spacing: 4

            ToolButton {
                objectName: "replay10"
                contentItem: Icon { name: "replay-10"; color: Theme.onMedia; size: 24 }
                onClicked: page.player.seekTo(Math.max(0, page.player.position - 10))
            }
            ToolButton {
                objectName: "playPause"
                contentItem: Icon { name: page.player && !page.player.paused ? "pause" : "play"; color: Theme.onMedia; size: 28 }
                onClicked: page.player.playOrPause()
            }
            ToolButton {
                objectName: "forward10"
                contentItem: Icon { name: "forward-10"; color: Theme.onMedia; size: 24 }
                onClicked: page.player.seekTo(page.player.position + 10)
            }
            Text {
                leftPadding: 8
                text: page.controller ? page.controller.clock(page.player.position) + " / " + page.controller.clock(page.player.duration) : ""
                color: Theme.onMedia
                font: Theme.body
            }
            Item { Layout.fillWidth: true }
            SubtitleTrackButton { player: page.player; controller: page.controller }
            AudioTrackButton { player: page.player }
        }
    }
}
