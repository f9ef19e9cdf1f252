import QtQuick
import QtQuick.Controls
import Ciravo

// One tile of the grid: the cover with its badges, the name under it in up to two lines.
AppAbstractButton {
    id: tile
    property string tileId
    property string name
    property string coverPath
    property bool isMovie: false
    property int episodeCount: 0
    property string sourceHost
    property bool selectionMode: false
    property bool selected: false
    property real coverHeight: 180
    signal longPressed()

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: selectionMode ? Accessible.CheckBox : Accessible.Button
    Accessible.name: name
    // What the badge on the cover says: the number of episodes of a series.
    Accessible.description: !isMovie && episodeCount > 0 ? episodeCount + Strings.episodeCountSuffix : ""
    Accessible.checkable: selectionMode
    Accessible.onToggleAction: ScreenReaderPress.click(tile)
    Accessible.checked: selected
    onPressAndHold: tile.longPressed()

    background: null
    contentItem: Item {
        CoverImage {
            id: cover
            width: parent.width
            height: tile.coverHeight
            source: tile.coverPath
            decodeWidth: 300
            radius: 10
            placeholderIcon: "tv"
            placeholderIconSize: 36
            scale: tile.hovered && !tile.selectionMode ? 1.02 : 1
            Behavior on scale { NumberAnimation { duration: 120 } }

            // The marks most tiles never show are made only when shown: a screen of tiles is
            // built in one frame, and each of them costs items and an icon.
            Loader {
                active: !tile.isMovie && tile.episodeCount > 0
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 8
                sourceComponent: TileBadge {
                    color: Theme.coverBadge
                    text: tile.episodeCount + Strings.episodeCountSuffix
                }
            }
            Loader {
                active: !tile.isMovie && !tile.selectionMode
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 8
                sourceComponent: TileBadge {
                    color: Theme.accent
                    text: Strings.seriesBadge
                }
            }
            Loader {
                active: tile.sourceHost === "webdav"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 8
                sourceComponent: LanBadge {}
            }
            Loader {
                active: tile.selectionMode
                anchors.fill: parent
                sourceComponent: Item {
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: tile.selected ? Theme.coverSelectedShade : Theme.none
                        border.width: tile.selected ? 2 : 0
                        border.color: Theme.accent
                    }
                    SelectionMark {
                        checked: tile.selected
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 8
                    }
                }
            }
        }
        Text {
            anchors.top: cover.bottom
            anchors.topMargin: 8
            width: parent.width
            height: 46
            text: tile.name
            color: tile.hovered ? Theme.primary : Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            lineHeight: 1.1
        }
    }
}
