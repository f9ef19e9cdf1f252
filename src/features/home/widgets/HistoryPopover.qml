import QtQuick
import QtQuick.Controls
import Ciravo

// The recent inputs, opened from the input bar: a panel 280 wide and at most 320 high beside the
// anchor, upwards when the anchor sits in the lower half of the window. Clear all empties the
// history and keeps the panel open; choosing an entry closes it and hands on the entry's input.
Popup {
    id: popover
    PopupName { popup: popover; text: Strings.history }
    property Item anchorItem: null
    property var entries: []
    signal entryChosen(string input)
    signal clearRequested()

    // Where the panel goes for an anchor at (x, y) of size (w, h) in a window of size (W, H):
    // { top } or { bottom } (distance from the window's bottom edge) and { left }.
    function placement(x, y, w, h, W, H) {
        const result = {}
        if (y + h / 2 < H / 2)
            result.top = y + h + 8
        else
            result.bottom = H - y + 8
        const wanted = x - 100
        result.left = wanted + 280 > W ? W - 280 - 16 : Math.max(16, wanted)
        return result
    }
    // The first line of an entry: the host of an address (the whole input when it does not parse),
    // or the code; the second line: the last non-empty path segment of an address, or a code's title.
    function linesOf(entry) {
        if (!entry.isUrl)
            return { first: entry.input, second: entry.title || "" }
        const match = /^[a-zA-Z][a-zA-Z0-9+.-]*:\/\/([^/?#]+)([^?#]*)/.exec(entry.input)
        if (!match)
            return { first: entry.input, second: "" }
        const segments = match[2].split("/")
        const last = segments.length > 1 ? segments[segments.length - 1] : ""
        let second = ""
        try { second = decodeURIComponent(last) } catch (e) { second = last }
        return { first: match[1].replace(/^.*@/, ""), second: second }
    }

    readonly property var spot: {
        const p = parent
        if (!anchorItem || !p)
            return { left: 16, bottom: 80 }
        const pos = anchorItem.mapToItem(p, 0, 0)
        return placement(pos.x, pos.y, anchorItem.width, anchorItem.height, p.width, p.height)
    }

    modal: true
    dim: false
    focus: true
    padding: 0
    width: 280
    height: Math.min(320, header.height + body.contentHeight + 1)
    x: spot.left
    y: spot.top !== undefined ? spot.top : parent.height - spot.bottom - height
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.border
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -1
            anchors.topMargin: 4
            anchors.bottomMargin: -8
            radius: 16
            color: Theme.popoverShadow
        }
    }

    contentItem: Column {
        Item {
            id: header
            width: parent.width
            height: 48
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.history
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
            }
            AppButton {
                objectName: "clearHistory"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: Strings.clearAll
                visible: popover.entries.length > 0
                contentItem: Text {
                    text: parent.text
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: popover.clearRequested()
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
        }
        ListView {
            id: body
            width: parent.width
            height: popover.height - header.height
            clip: true
            model: popover.entries
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Label {
                visible: popover.entries.length === 0
                anchors.centerIn: parent
                text: Strings.noHistory
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            footer: Item { width: 1; height: popover.entries.length === 0 ? 64 : 0 }
            delegate: AppAbstractButton {
                id: entryTile
                required property var modelData
                required property int index
                readonly property var lines: popover.linesOf(modelData)
                width: body.width
                height: lines.second.length > 0 ? 58 : 44
                hoverEnabled: true
                Accessible.role: Accessible.ListItem
                Accessible.name: lines.first + (lines.second.length > 0 ? " " + lines.second : "")
                onClicked: {
                    const input = modelData.input
                    popover.close()
                    popover.entryChosen(input)
                }
                background: Rectangle { color: entryTile.hovered ? Theme.container : Theme.none }
                contentItem: Column {
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 10
                    spacing: 2
                    Text {
                        width: entryTile.width - 32
                        text: entryTile.lines.first
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Text {
                        visible: entryTile.lines.second.length > 0
                        width: entryTile.width - 32
                        text: entryTile.lines.second
                        color: Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
                Rectangle {
                    visible: entryTile.index < popover.entries.length - 1
                    anchors.bottom: parent.bottom
                    x: 16
                    width: parent.width - 32
                    height: 1
                    color: Theme.border
                }
            }
        }
    }
}
