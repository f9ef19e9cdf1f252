import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes
import Ciravo

// The download control of one episode: a small spinner while it looks for an offline copy, a
// download arrow (tap downloads), a progress ring with a cross (tap cancels), or a delete icon in
// the accent colour (tap asks, then deletes). Snack-bar texts go to the screen through `message`.
Item {
    id: control

    // The episode as its JSON text (MediaFile.toJsonString).
    property string fileJson
    readonly property int status: downloadState.status
    readonly property real progress: downloadState.progress
    readonly property alias deleteDialog: confirm
    signal message(string text, int durationMs)

    implicitWidth: 40
    implicitHeight: 40

    EpisodeDownloadState {
        id: downloadState
        fileJson: control.fileJson
        onMessage: (text, durationMs) => control.message(text, durationMs)
    }

    readonly property bool checking: status === EpisodeDownloadState.Checking
    readonly property bool downloading: status === EpisodeDownloadState.Downloading
    readonly property bool downloaded: status === EpisodeDownloadState.Downloaded

    function tap() {
        if (status === EpisodeDownloadState.Idle)
            downloadState.start()
        else if (downloading)
            downloadState.cancel()
        else if (downloaded)
            confirm.open()
    }

    Accessible.role: Accessible.Button
    Accessible.name: downloading ? Strings.cancel : downloaded ? Strings.delete : Strings.downloadFile
    Accessible.description: downloading ? Math.round(progress * 100) + "%" : ""
    Accessible.onPressAction: tap()

    ToolTip.visible: mouse.containsMouse && !checking
    ToolTip.text: control.Accessible.name
    ToolTip.delay: 500

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mouse.containsMouse && !control.checking ? Theme.hover : Theme.none
    }

    BusyIndicator {
        anchors.centerIn: parent
        width: 20
        height: 20
        running: control.checking
        visible: running
        Material.accent: Theme.textMuted
    }

    Icon {
        anchors.centerIn: parent
        visible: control.status === EpisodeDownloadState.Idle
        name: "download"
        size: 22
        color: Theme.text
    }

    // The ring: a faint track and the accent arc of the fraction done, clockwise from the top.
    Item {
        id: ring
        anchors.centerIn: parent
        width: 26
        height: 26
        visible: control.downloading
        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: Theme.border
                strokeWidth: 3
                fillColor: Theme.none
                PathAngleArc { centerX: 13; centerY: 13; radiusX: 11.5; radiusY: 11.5; startAngle: 0; sweepAngle: 360 }
            }
            ShapePath {
                strokeColor: Theme.accent
                strokeWidth: 3
                fillColor: Theme.none
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 13; centerY: 13; radiusX: 11.5; radiusY: 11.5
                    startAngle: -90
                    sweepAngle: 360 * Math.max(0, Math.min(1, control.progress))
                }
            }
        }
        Icon {
            anchors.centerIn: parent
            name: "close"
            size: 10
            color: Theme.text
        }
    }

    Icon {
        anchors.centerIn: parent
        visible: control.downloaded
        name: "delete"
        size: 22
        color: Theme.accent
        opacity: 0.75
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: control.checking ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: control.tap()
    }

    Dialog {
        id: confirm
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(400, (parent ? parent.width : 400) - 48)
        title: downloadState.deleteTitle
        Material.background: Theme.surface
        Material.foreground: Theme.text

        // The title, named for screen readers (the style's own header is not).
        header: Label {
            text: confirm.title
            color: Theme.text
            font: Theme.heading3
            wrapMode: Text.Wrap
            leftPadding: 24
            rightPadding: 24
            topPadding: 22
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        contentItem: Label {
            text: downloadState.deleteQuestion
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: Theme.body
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            background: Item {}
            TextButton {
                text: downloadState.cancelLabel
                Material.foreground: Theme.text
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            TextButton {
                text: downloadState.deleteLabel
                Material.foreground: Theme.accent
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: downloadState.deleteCopy()
    }
}
