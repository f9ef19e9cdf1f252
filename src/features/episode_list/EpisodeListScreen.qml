import QtQuick
import QtQuick.Controls
import Ciravo

// A plain list of a group's episodes, page by page, each with its own download control; rows take
// the keyboard focus and play with Enter. Reached by its address only.
Item {
    id: screen
    objectName: "episodeListScreen"
    property string groupId

    EpisodeListPager {
        id: pager
        groupId: screen.groupId
    }

    function play(row) {
        const path = pager.episodePath(row)
        if (path.length === 0)
            return
        HostAccounts.check.checkCredentialsAndProceed(path, function(proceed) {
            if (!proceed)
                return
            const id = pager.prepareEpisode(row)
            if (id.length > 0)
                Router.push("/video-player/" + id)
        })
    }

    Rectangle { anchors.fill: parent; color: Theme.background }

    Label {
        objectName: "noGroup"
        anchors.centerIn: parent
        visible: !pager.found
        text: Strings.emptyTvSeries
        color: Theme.textSecondary
        font: Theme.body
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    AppBar {
        id: bar
        visible: pager.found
        width: parent.width
        title: pager.name
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: pager.found

        BusyIndicator {
            objectName: "firstPageSpinner"
            anchors.centerIn: parent
            visible: pager.count === 0 && pager.isLoading
            running: visible
        }
        Column {
            objectName: "firstPageFailed"
            anchors.centerIn: parent
            visible: pager.count === 0 && !pager.isLoading && pager.error.length > 0
            spacing: 12
            Label {
                objectName: "episodeListError"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, screen.width - 48)
                text: pager.error
                color: Theme.accent
                font: Theme.body
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            AccentButton {
                objectName: "firstPageRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Strings.retry
                onClicked: pager.loadPage()
            }
        }
        Column {
            objectName: "noEpisodes"
            anchors.centerIn: parent
            visible: pager.count === 0 && !pager.isLoading && pager.error.length === 0
            spacing: 12
            Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "tv"; color: Theme.textMuted; size: 48 }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Strings.noEpisodes
                color: Theme.textSecondary
                font: Theme.body
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        ListView {
            id: list
            objectName: "episodeListRows"
            anchors.fill: parent
            visible: pager.count > 0
            model: pager
            reuseItems: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: EpisodeListItem {
                required property int index
                required property var model
                width: ListView.view.width
                number: model.number
                title: model.title
                size: model.size
                format: model.format
                fileId: model.fileId
                trailing: [
                    EpisodeDownloadControl {
                        fileJson: model.fileJson
                        onMessage: function(text, durationMs) { SnackBars.show(screen, text, durationMs) }
                    }
                ]
                onPlayRequested: screen.play(index)
            }
            // The last row: a spinner while a page loads, a retry after a failure, "Load more" while
            // more pages exist, else nothing.
            footer: Item {
                width: list.width
                height: 72
                BusyIndicator {
                    objectName: "pageSpinner"
                    anchors.centerIn: parent
                    visible: pager.isLoading
                    running: visible
                }
                Label {
                    objectName: "pageError"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: pageRetry.top
                    width: Math.min(implicitWidth, parent.width - 48)
                    visible: pageRetry.visible
                    text: pager.error
                    color: Theme.error
                    font: Theme.bodySmall
                    elide: Text.ElideRight
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                TextButton {
                    id: pageRetry
                    objectName: "pageRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 4
                    visible: !pager.isLoading && pager.error.length > 0
                    text: Strings.retry
                    icon.source: "image://icon/refresh?" + Theme.accent
                    onClicked: pager.loadPage()
                }
                TextButton {
                    objectName: "loadMore"
                    anchors.centerIn: parent
                    visible: !pager.isLoading && pager.error.length === 0 && pager.hasMore
                    text: Strings.loadMore
                    onClicked: pager.loadPage()
                }
            }
            // Within 200 of the end, the next page; after a failure only the retry button loads again.
            onContentYChanged: maybeLoadMore()
            onContentHeightChanged: maybeLoadMore()
            function maybeLoadMore() {
                if (pager.hasMore && !pager.isLoading && pager.error.length === 0
                        && contentHeight - (contentY - originY + height) < 200)
                    pager.loadPage()
            }
        }
    }
}
