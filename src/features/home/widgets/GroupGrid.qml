import QtQuick
import QtQuick.Controls
import Ciravo

// The library's tiles as a grid (posters) or a list, or the empty state when there is none. Only
// the tiles in view exist; the model is the library's (LibraryTilesModel).
Item {
    id: grid
    property var tiles: null
    property int viewMode: 0 // 0 grid, 1 list
    property bool selectionMode: false
    property string emptyIcon: "tv"
    property string emptyText: Strings.emptyTvSeries
    property real bottomSpace: 100
    signal tileTapped(int row, string tileId)
    signal tileLongPressed(int row, string tileId)
    signal toggleSelection(string tileId)

    // The grid's geometry for an available width: columns (width / 195 rounded, held between 3 and
    // 10), the tile width, the cover height (a 2:3 poster) and the height of a whole tile.
    function columnsFor(width) {
        return Math.max(3, Math.min(10, Math.round(width / 195)))
    }
    function tileWidthFor(width) {
        const c = columnsFor(width)
        return (width - 32 - (c - 1) * 12) / c
    }
    function coverHeightFor(width) {
        return tileWidthFor(width) * 1.5
    }
    function tileHeightFor(width) {
        return coverHeightFor(width) + 8 + 52
    }

    readonly property int count: tiles ? tiles.count : 0
    readonly property Item activeView: viewMode === 0 ? gridView : listView

    function tap(row, tileId) {
        if (selectionMode)
            toggleSelection(tileId)
        else
            tileTapped(row, tileId)
    }
    function longPress(row, tileId) {
        if (!selectionMode)
            tileLongPressed(row, tileId)
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -40
        visible: grid.count === 0
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: grid.emptyIcon
            size: 48
            color: Theme.textMuted
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: grid.emptyText
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
    }

    GridView {
        id: gridView
        objectName: "libraryGrid"
        anchors.fill: parent
        visible: grid.viewMode === 0 && grid.count > 0
        model: visible ? grid.tiles : null
        clip: true
        leftMargin: 16
        rightMargin: 4
        topMargin: 16
        bottomMargin: grid.bottomSpace
        cellWidth: grid.tileWidthFor(width) + 12
        cellHeight: grid.tileHeightFor(width) + 12
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: false
        cacheBuffer: 0
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: Strings.libraryHeader
        delegate: GroupGridItem {
            width: gridView.cellWidth - 12
            height: gridView.cellHeight - 12
            coverHeight: grid.coverHeightFor(gridView.width)
            tileId: model.tileId
            name: model.name
            coverPath: model.coverPath || ""
            isMovie: model.isMovie
            episodeCount: model.episodeCount
            sourceHost: model.sourceHost || ""
            selectionMode: grid.selectionMode
            selected: model.selected
            onClicked: grid.tap(index, model.tileId)
            onLongPressed: grid.longPress(index, model.tileId)
        }
    }

    ListView {
        id: listView
        objectName: "libraryList"
        anchors.fill: parent
        visible: grid.viewMode === 1 && grid.count > 0
        model: visible ? grid.tiles : null
        clip: true
        bottomMargin: grid.bottomSpace
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: false
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: Strings.libraryHeader
        delegate: GroupListItem {
            width: listView.width
            tileId: model.tileId
            name: model.name
            coverPath: model.coverPath || ""
            isMovie: model.isMovie
            episodeCount: model.episodeCount
            sourceHost: model.sourceHost || ""
            sourceCode: model.sourceCode || ""
            selectionMode: grid.selectionMode
            selected: model.selected
            onClicked: grid.tap(index, model.tileId)
            onLongPressed: grid.longPress(index, model.tileId)
        }
    }
}
