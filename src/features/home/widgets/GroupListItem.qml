import QtQuick
import QtQuick.Controls
import Ciravo

// One row of the list view: a small cover, the name, badges, the code; a chevron or the selection
// mark at the end.
AppAbstractButton {
    id: row
    property string tileId
    property string name
    property string coverPath
    property bool isMovie: false
    property int episodeCount: 0
    property string sourceHost
    property string sourceCode
    property bool selectionMode: false
    property bool selected: false
    property bool showDivider: true
    signal longPressed()

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    height: 96
    Accessible.role: selectionMode ? Accessible.CheckBox : Accessible.ListItem
    Accessible.name: name
    // What the badge beside the name says: the number of episodes of a series.
    Accessible.description: !isMovie && episodeCount > 0 ? episodeCount + Strings.episodeCountSuffix : ""
    Accessible.checkable: selectionMode
    Accessible.onToggleAction: ScreenReaderPress.click(row)
    Accessible.checked: selected
    onPressAndHold: row.longPressed()

    background: Rectangle {
        color: row.selected ? Theme.accentTint : row.hovered ? Theme.surface : Theme.none
    }
    contentItem: Item {
        CoverImage {
            id: cover
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 72
            source: row.coverPath
            decodeWidth: 150
            radius: 5
            surroundColor: row.selected ? Theme.background : row.hovered ? Theme.surface : Theme.background
            placeholderIcon: "tv"
            placeholderIconSize: 22
        }
        Column {
            anchors.left: cover.right
            anchors.leftMargin: 12
            anchors.right: end.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                width: parent.width
                text: row.name
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Row {
                spacing: 6
                // Marks that most rows never show are made only when shown (as on the tiles).
                Loader {
                    active: !row.isMovie && row.episodeCount > 0
                    visible: active
                    sourceComponent: TileBadge {
                        color: Theme.container
                        textColor: Theme.textSecondary
                        text: row.episodeCount + Strings.episodeCountSuffix
                    }
                }
                TileBadge {
                    color: row.isMovie ? Theme.container : Theme.accent
                    textColor: row.isMovie ? Theme.textSecondary : Theme.onMedia
                    text: row.isMovie ? Strings.filmBadge : Strings.seriesBadge
                }
                Loader {
                    active: row.sourceHost === "webdav"
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: LanBadge {}
                }
            }
            Text {
                visible: row.sourceCode.length > 0
                width: parent.width
                text: row.sourceCode
                color: Theme.textMuted
                font.family: "monospace"
                font.pixelSize: 11
                elide: Text.ElideRight
            }
        }
        Item {
            id: end
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            Loader {
                active: row.selectionMode
                sourceComponent: SelectionMark { checked: row.selected }
            }
            Icon {
                visible: !row.selectionMode
                name: "chevron-right"
                color: Theme.textMuted
                size: 22
            }
        }
        Rectangle {
            visible: row.showDivider
            anchors.bottom: parent.bottom
            x: 76
            width: parent.width - 76
            height: 1
            color: Theme.border
        }
    }
}
