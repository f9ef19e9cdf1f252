import QtQuick
import QtQuick.Controls
import Ciravo

// One candidate of the metadata sheet: poster thumbnail, "best match" on the first, title and
// year, overview, the first cast names, a chevron. A click chooses it.
AppItemDelegate {
    id: card
    property bool best: false
    property string title
    property string year
    property string overview
    property string cast
    property string poster
    signal chosen()

    height: Math.max(114, info.implicitHeight + 24)
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: year.length > 0 ? title + " (" + year + ")" : title
    onClicked: card.chosen()

    background: Rectangle {
        color: card.hovered ? Theme.hover : Theme.none
        AppDivider { anchors.bottom: parent.bottom; width: parent.width }
    }
    contentItem: Item {
        CoverImage {
            id: thumb
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 90
            radius: 6
            source: card.poster
            decodeWidth: 120
            surroundColor: Theme.none
            placeholderIcon: "film"
            placeholderIconSize: 24
        }
        Column {
            id: info
            anchors.left: thumb.right
            anchors.leftMargin: 14
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Rectangle {
                visible: card.best
                radius: 4
                color: Theme.accent
                width: bestLabel.implicitWidth + 10
                height: bestLabel.implicitHeight + 4
                Label {
                    id: bestLabel
                    anchors.centerIn: parent
                    text: Strings.bestMatch
                    color: Theme.textOnPrimary
                    font: Theme.label
                }
            }
            Row {
                width: parent.width
                spacing: 8
                Label {
                    id: titleLabel
                    width: Math.min(implicitWidth, parent.width - yearLabel.width - 8)
                    text: card.title
                    color: Theme.text
                    font: Theme.bodyBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Label {
                    id: yearLabel
                    visible: card.year.length > 0
                    text: card.year
                    color: Theme.textMuted
                    font: Theme.bodySmall
                }
            }
            Label {
                visible: card.overview.length > 0
                width: parent.width
                text: card.overview
                color: Theme.textSecondary
                font: Theme.bodySmall
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Label {
                visible: card.cast.length > 0
                width: parent.width
                text: card.cast
                color: Theme.textMuted
                font: Theme.bodySmall
                elide: Text.ElideRight
            }
        }
        Icon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron-right"
            color: Theme.textMuted
            size: 20
        }
    }
}
