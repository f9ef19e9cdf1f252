import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ciravo

// The full-window player of one library file (route "/video-player/:fileId"): the error page, the
// loading page or the video with its controls and the next-episode offer, in that precedence.
Rectangle {
    id: screen
    objectName: "videoPlayerScreen"
    property string fileId
    // How long the pointer and the controls stay after the last movement over the video.
    property int idleMs: 3000
    readonly property alias playerState: playerState
    property bool pointerHidden: false
    property bool controlsShown: true

    color: Theme.mediaBackground
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: playerState.title

    VideoPlayerScreenState {
        id: playerState
        fileId: screen.fileId
        registry: VideoPlayerRegistry
        sources: PlaybackSources
        fullScreen: DesktopFullScreen
        window: screen.Window.window
        onLeaveRequested: Router.pop()
        onReplaceRequested: path => Router.replace(path)
    }

    Component.onCompleted: {
        forceActiveFocus()
        wake()
        playerState.start()
    }

    // Shows the pointer and the controls and restarts the idle timer.
    function wake() {
        pointerHidden = false
        controlsShown = true
        idleTimer.restart()
    }

    Timer {
        id: idleTimer
        interval: screen.idleMs
        onTriggered: {
            screen.pointerHidden = true
            screen.controlsShown = false
        }
    }

    Keys.onPressed: event => {
        event.accepted = playerState.handleKey(event.key, event.isAutoRepeat)
        if (event.accepted && event.key !== Qt.Key_Escape && event.key !== Qt.Key_Q)
            wake()
    }

    // The player: the video scaled to fit, the controls over it, the next-file offer.
    Item {
        id: playerView
        anchors.fill: parent
        visible: !playerState.hasError && playerState.controller !== null

        // The surface for how the screens are drawn: through OpenGL, or on the processor.
        Loader {
            anchors.fill: parent
            active: GraphicsInfo.api !== GraphicsInfo.Unknown
            sourceComponent: GraphicsInfo.api === GraphicsInfo.Software ? softwareSurface : openGlSurface
        }
        Component {
            id: openGlSurface
            VideoSurface {
                objectName: "videoSurface"
                player: playerState.player
            }
        }
        Component {
            id: softwareSurface
            SoftwareVideoSurface {
                objectName: "videoSurface"
                player: playerState.player
            }
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            cursorShape: screen.pointerHidden ? Qt.BlankCursor : Qt.ArrowCursor
            onPositionChanged: screen.wake()
            onPressed: {
                screen.forceActiveFocus()
                screen.wake()
            }
            onDoubleClicked: playerState.toggleFullScreen()
        }

        WaitSpinner {
            anchors.centerIn: parent
            waiting: playerState.player !== null && !playerState.player.loaded
        }

        PlayerControls {
            id: controls
            anchors.fill: parent
            playerState: playerState
            shown: screen.controlsShown
            onActivity: screen.wake()
            onInteracted: screen.forceActiveFocus()
        }

        NextEpisodeOverlay {
            objectName: "nextEpisodeOverlay"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 16
            anchors.bottomMargin: 80
            visible: playerState.showNextOverlay
            title: playerState.nextTitle
            seconds: playerState.countdown
            onWatchNow: playerState.playNext()
            onCancelled: {
                playerState.cancelNext()
                screen.forceActiveFocus()
            }
        }
    }

    // Loading: no player yet.
    WaitSpinner {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        waiting: !playerState.hasError && playerState.controller === null
    }

    // The error page: a back arrow and the message, centred.
    Item {
        objectName: "errorView"
        anchors.fill: parent
        visible: playerState.hasError

        AppToolButton {
            objectName: "errorBack"
            x: 8
            y: 8
            focusPolicy: Qt.NoFocus
            contentItem: Icon { name: "arrow-back"; color: Theme.onMedia; size: 22 }
            ToolTip.visible: hovered
            ToolTip.text: Strings.playerBack
            Accessible.name: Strings.playerBack
            onClicked: playerState.goBack()
        }
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 560)
            spacing: 16
            Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "error"; color: Theme.error; size: 56 }
            Label {
                objectName: "errorMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: playerState.errorMessage
                color: Theme.onMedia
                font: Theme.body
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
