import QtQuick
import QtQuick.Controls
import Ciravo

// One group of the library: the hero (backdrop, cover, name, facts, genres, cast, description, the
// watch button), then its episodes with the season chips, the order, download-all and the rows,
// loaded page by page as the list nears its end.
Item {
    id: screen
    objectName: "filmInfo"
    property string groupId

    FilmInfoView {
        id: view
        groupId: screen.groupId
        onMetadataFound: function(search) { metaSheet.openWith(search) }
        onMetadataFailed: function(text) { SnackBars.show(screen, Strings.metadataLookupFailed + text, 3000, true) }
    }

    // --- actions --------------------------------------------------------------------------------
    function playEpisode(index) {
        const path = view.episodePath(index)
        if (path.length === 0)
            return
        HostAccounts.check.checkCredentialsAndProceed(path, function(proceed) {
            if (!proceed)
                return
            const id = view.prepareEpisode(index)
            if (id.length > 0) {
                screen.awaitingPlayer = true
                Router.push("/video-player/" + id)
            }
        })
    }
    function watch() {
        const index = view.watchIndex()
        if (index >= 0)
            playEpisode(index)
    }
    property bool awaitingPlayer: false
    // Back from the player: the progress shown is read again.
    Connections {
        target: Router
        function onStackChanged() {
            if (screen.awaitingPlayer && Router.currentPath === "/film-info/" + screen.groupId) {
                screen.awaitingPlayer = false
                view.refreshAfterPlayback()
            }
        }
    }

    Rectangle { anchors.fill: parent; color: Theme.background }

    // A group id nobody registered (the program restarted while the route was kept).
    Column {
        anchors.fill: parent
        visible: !view.found
        AppBar { width: parent.width; title: "" }
        Item {
            width: parent.width
            height: parent.height - 56
            Label {
                anchors.centerIn: parent
                text: Strings.filmNotFound
                color: Theme.textSecondary
                font: Theme.body
            }
        }
    }

    ListView {
        id: list
        objectName: "episodeList"
        anchors.fill: parent
        visible: view.found
        model: view.items
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 200
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        header: Column {
            width: list.width
            FilmHero {
                width: parent.width
                film: view
                onWatchRequested: screen.watch()
                onMetadataRequested: view.fetchMetadata()
            }
            EpisodeHeader {
                width: parent.width
                film: view
            }
            SeasonChips {
                width: parent.width
                visible: view.seasons.length >= 2
                seasons: view.seasons
                selectedSeason: view.selectedSeason
                onSeasonChosen: function(season) { view.selectSeason(season) }
            }
            Label {
                objectName: "noEpisodes"
                visible: view.episodeCount === 0 && !view.isLoading && view.errorMessage.length === 0
                width: parent.width
                height: visible ? 80 : 0
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: Strings.noEpisodes
                color: Theme.textSecondary
                font: Theme.body
            }
        }

        delegate: Loader {
            id: row
            required property int index
            required property var model
            width: ListView.view.width
            sourceComponent: model.kind === "header" ? headerRow : episodeRow
            Component {
                id: headerRow
                SeasonHeaderRow { season: row.model.season }
            }
            Component {
                id: episodeRow
                EpisodeRow {
                    objectName: "episodeRow"
                    number: row.model.number
                    title: row.model.title
                    host: row.model.host
                    hostLabel: row.model.hostLabel
                    format: row.model.format
                    detail: row.model.detail
                    watched: row.model.watched
                    progress: row.model.progress
                    failure: offline.downloaded ? "" : row.model.failure
                    trailing: [
                        EpisodeDownloadControl {
                            id: offline
                            fileJson: row.model.fileJson
                            onMessage: function(text, durationMs) { SnackBars.show(screen, text, durationMs) }
                        }
                    ]
                    onPlayRequested: screen.playEpisode(row.model.episodeIndex)
                }
            }
        }

        footer: FilmInfoFooter {
            width: list.width
            loading: view.isLoading
            failed: view.errorMessage.length > 0
            hasMore: view.hasMore
            onLoadMoreRequested: view.loadMore()
        }

        // Within 200 of the end, the next page.
        onContentYChanged: maybeLoadMore()
        onContentHeightChanged: maybeLoadMore()
        function maybeLoadMore() {
            if (view.hasMore && !view.isLoading && view.errorMessage.length === 0
                    && contentHeight - (contentY - originY + height) < 200)
                view.loadMore()
        }
    }

    RoundBackButton {
        x: 12
        y: 12
        visible: view.found
        onClicked: Router.pop()
    }

    TmdbMetaSheet {
        id: metaSheet
        parent: screen
    }
}
