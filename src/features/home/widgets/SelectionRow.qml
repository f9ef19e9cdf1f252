import QtQuick
import QtQuick.Controls
import Ciravo

// One row of the file selection sheet, by kind: a section header, a folder, a file or an episode, or
// an open folder's spinner, error, select-all or load-more row.
Item {
    id: row
    required property int kind
    required property string itemId
    required property string groupId
    required property string name
    required property string sizeText
    required property int loadedCount
    required property int episodeCount
    required property string format
    required property bool checked
    required property bool expanded
    required property bool loading
    required property bool hasCheckbox
    property var selection: null
    property color ink
    property color inkSecondary
    property color inkMuted
    property color line

    // Row kinds, in FileSelection::RowKind order.
    readonly property int foldersHeader: 0
    readonly property int filesHeader: 1
    readonly property int folder: 2
    readonly property int file: 3
    readonly property int episode: 4
    readonly property int folderSpinner: 5
    readonly property int folderError: 6
    readonly property int folderSelectAll: 7
    readonly property int loadMore: 8
    readonly property int loadMoreSpinner: 9

    height: kind === foldersHeader || kind === filesHeader ? 40
          : kind === folder ? 60
          : kind === file || kind === episode ? 56
          : 44

    // Section header.
    Row {
        visible: row.kind === row.foldersHeader || row.kind === row.filesHeader
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Icon { anchors.verticalCenter: parent.verticalCenter; name: row.kind === row.foldersHeader ? "folder" : "film"; size: 16; color: row.inkSecondary }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: row.kind === row.foldersHeader ? Strings.folders : Strings.movies
            color: row.inkSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.bold: true
            font.capitalization: Font.AllUppercase
            font.letterSpacing: 0.6
        }
    }

    // File or episode.
    AppAbstractButton {
        id: fileRow
        visible: row.kind === row.file || row.kind === row.episode
        anchors.fill: parent
        hoverEnabled: true
        Accessible.role: Accessible.CheckBox
        Accessible.name: row.name
        Accessible.checkable: true
        Accessible.checked: row.checked
        Accessible.onToggleAction: ScreenReaderPress.click(fileRow)
        onClicked: row.kind === row.file ? row.selection.toggleFile(row.itemId) : row.selection.toggleChild(row.itemId)
        background: Rectangle { color: fileRow.hovered ? Theme.sheetHover : Theme.none }
        contentItem: Item {
            Rectangle {
                id: formatBadge
                x: row.kind === row.episode ? 40 : 16
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 8
                color: Theme.accentSoft
                Text {
                    anchors.centerIn: parent
                    text: row.format
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
                    font.bold: true
                }
            }
            Column {
                anchors.left: formatBadge.right
                anchors.leftMargin: 12
                anchors.right: fileCheck.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: row.name
                    color: row.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
                Text {
                    visible: row.sizeText.length > 0
                    text: row.sizeText
                    color: row.inkMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
            AppCheckBox {
                id: fileCheck
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                checked: row.checked
                focusPolicy: Qt.NoFocus
                Accessible.ignored: true
                onClicked: fileRow.clicked()
            }
        }
    }

    // Folder.
    Item {
        visible: row.kind === row.folder
        anchors.fill: parent
        AppAbstractButton {
            id: folderRow
            anchors.left: parent.left
            anchors.right: folderCheck.visible ? folderCheck.left : parent.right
            height: parent.height
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: row.name
            onClicked: row.selection.toggleExpand(row.groupId)
            background: Rectangle { color: folderRow.hovered ? Theme.sheetHover : Theme.none }
            contentItem: Item {
                Rectangle {
                    id: folderIcon
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 10
                    color: Theme.accentSoft
                    Icon { anchors.centerIn: parent; name: "folder"; size: 22; color: Theme.accent }
                }
                Column {
                    anchors.left: folderIcon.right
                    anchors.leftMargin: 12
                    anchors.right: chevron.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: row.name
                        color: row.ink
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        text: row.expanded && row.loadedCount > 0 ? Strings.nEpisodesLoaded(row.loadedCount)
                            : row.episodeCount >= 0 ? Strings.nEpisodes(row.episodeCount)
                            : Strings.folders
                        color: row.inkMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                    }
                }
                Item {
                    id: chevron
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    Icon {
                        anchors.centerIn: parent
                        visible: !(row.loading && !row.expanded)
                        name: "chevron-down"
                        size: 22
                        color: row.inkSecondary
                        rotation: row.expanded ? 180 : 0
                        Behavior on rotation { NumberAnimation { duration: 200 } }
                    }
                    BusyIndicator {
                        anchors.fill: parent
                        visible: row.loading && !row.expanded
                        running: visible
                    }
                }
            }
        }
        AppCheckBox {
            id: folderCheck
            visible: row.hasCheckbox
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            checked: row.checked
            Accessible.name: row.name
            onClicked: row.selection.toggleGroup(row.groupId)
        }
    }

    BusyIndicator {
        visible: row.kind === row.folderSpinner || row.kind === row.loadMoreSpinner
        anchors.centerIn: parent
        width: 28
        height: 28
        running: visible
    }

    Row {
        visible: row.kind === row.folderError
        anchors.left: parent.left
        anchors.leftMargin: 40
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: Strings.loadFailed
            color: Theme.destructive
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        AppButton {
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: Strings.retry
            contentItem: Text { text: Strings.retry; color: Theme.accent; font.family: Theme.fontFamily; font.pixelSize: 13; font.bold: true; verticalAlignment: Text.AlignVCenter }
            onClicked: row.selection.loadChildren(row.groupId, false)
        }
    }

    Item {
        visible: row.kind === row.folderSelectAll
        anchors.fill: parent
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 40
            anchors.verticalCenter: parent.verticalCenter
            text: Strings.nEpisodes(row.loadedCount)
            color: row.inkSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        AppButton {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: row.checked ? Strings.deselectAll : Strings.selectAll
            contentItem: Text { text: parent.text; color: Theme.accent; font.family: Theme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold; verticalAlignment: Text.AlignVCenter }
            onClicked: row.selection.toggleFolderChildren(row.groupId)
        }
    }

    AppButton {
        visible: row.kind === row.loadMore
        anchors.left: parent.left
        anchors.leftMargin: 32
        anchors.verticalCenter: parent.verticalCenter
        flat: true
        text: Strings.loadMore
        contentItem: Text { text: Strings.loadMore; color: Theme.accent; font.family: Theme.fontFamily; font.pixelSize: 13; font.bold: true; verticalAlignment: Text.AlignVCenter }
        onClicked: row.selection.loadChildren(row.groupId, true)
    }

    Rectangle {
        visible: row.kind === row.folder || row.kind === row.file
        anchors.bottom: parent.bottom
        x: 16
        width: parent.width - 32
        height: 1
        color: row.line
    }
}
