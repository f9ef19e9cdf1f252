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
        anchors.centerIn: parent
        visible: !pager.found
        text: Strings.emptyTvSeries
        color: Theme.textSecondary
        font: Theme.body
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
            anchors.centerIn: parent
            visible: pager.count === 0 && pager.isLoading
            running: visible
        }
        Column {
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
                anchors.horizontalCenter: parent.horizontalCenter
                text: Strings.retry
                onClicked: pager.loadPage()
            }
        }
        Column {
            anchors.centerIn: parent
            visible: pager.count === 0 && !pager.isLoading && pager.error.length === 0
            spacing: 12
            Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "tv"; color: Theme.textMuted; size: 48 }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Strings.noEpisodes
                color: Theme.textSecondary
                font: Theme.body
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
            footer: Item {
                width: list.width
                height: 72
                BusyIndicator { anchors.centerIn: parent; visible: pager.isLoading; running: visible }
                Button {
                    anchors.centerIn: parent
                    visible: !pager.isLoading && pager.error.length > 0
                    text: Strings.retry
                    icon.source: "image://icon/refresh?" + Theme.accent
                    flat: true
                    onClicked: pager.loadPage()
                }
                Button {
                    anchors.centerIn: parent
                    visible: !pager.isLoading && pager.error.length === 0 && pager.hasMore
                    text: Strings.loadMore
                    flat: true
                    onClicked: pager.loadPage()
                }
            }
            onContentYChanged: maybeLoadMore()
            function maybeLoadMore() {
                if (pager.hasMore && !pager.isLoading && contentHeight - (contentY - originY + height) < 200)
                    pager.loadPage()
            }
        }
    }
}
