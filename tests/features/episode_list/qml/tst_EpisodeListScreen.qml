import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

// The plain episode list on a window shorter than one page: its first page, the last row's states
// (spinner, "Load more", retry after a failure, nothing at the end), the rows' keyboard focus and
// the hand-over of a row to the player with this list as the playlist.
Item {
    id: root
    width: 640
    height: 520

    Component { id: screenComponent; EpisodeListScreen { anchors.fill: parent } }

    TestCase {
        name: "EpisodeListScreen"
        when: windowShown

        function open(groupId) {
            const screen = createTemporaryObject(screenComponent, root, { groupId: groupId })
            verify(screen)
            return screen
        }
        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function rows(screen) { return child(screen, "episodeListRows") }
        // The last row's controls that show, by object name.
        function footerShows(screen) {
            const footer = rows(screen).footerItem
            verify(footer)
            return ["pageSpinner", "pageError", "pageRetry", "loadMore"].filter(function(name) {
                return child(footer, name).visible
            })
        }
        // Presses a button of the last row as a screen reader does, without scrolling to it (which
        // would load the next page by itself).
        function pressInFooter(screen, name) {
            const button = child(rows(screen).footerItem, name)
            tryVerify(function() { return button.visible })
            button.Accessible.pressAction()
        }

        function cleanup() {
            fixture.clearFaults()
            Router.go("/")
        }

        function test_pagesUntilTheEnd() {
            const screen = open(fixture.folderGroup())
            compare(child(screen, "firstPageSpinner").visible, true)
            const list = rows(screen)
            tryCompare(list, "count", 20)
            compare(child(screen, "firstPageSpinner").visible, false)
            compare(footerShows(screen), ["loadMore"])
            compare(child(list.footerItem, "loadMore").Accessible.name, "Load more...")

            pressInFooter(screen, "loadMore")
            tryCompare(list, "count", 26)
            tryVerify(function() { return footerShows(screen).length === 0 })
            list.positionViewAtEnd()
            tryVerify(function() { return list.itemAtIndex(25) !== null })
            compare(list.itemAtIndex(25).number, 26)
        }

        function test_scrollingNearTheEndLoadsTheNextPage() {
            const screen = open(fixture.folderGroup())
            const list = rows(screen)
            tryCompare(list, "count", 20)
            waitForRendering(list)
            list.positionViewAtEnd()
            tryCompare(list, "count", 26)
        }

        function test_aFailedFirstPageOffersARetry() {
            fixture.failListings(1)
            const screen = open(fixture.folderGroup())
            const failed = child(screen, "firstPageFailed")
            tryVerify(function() { return failed.visible })
            const error = child(screen, "episodeListError")
            verify(error.text.indexOf("Load failed: ") === 0, error.text)
            compare(error.Accessible.name, error.text)
            compare(rows(screen).visible, false)

            mouseClick(child(screen, "firstPageRetry"))
            tryCompare(rows(screen), "count", 20)
            compare(failed.visible, false)
        }

        function test_aFailedNextPageKeepsTheRowsAndRetriesFromTheLastRow() {
            const screen = open(fixture.folderGroup())
            const list = rows(screen)
            tryCompare(list, "count", 20)
            fixture.failListings(1)
            pressInFooter(screen, "loadMore")
            tryVerify(function() { return footerShows(screen).indexOf("pageRetry") >= 0 })
            compare(footerShows(screen), ["pageError", "pageRetry"])
            verify(child(list.footerItem, "pageError").text.indexOf("Load failed: ") === 0)
            compare(list.count, 20)

            // Scrolling at the end does not try again by itself after a failure.
            list.contentY = list.contentY - 50
            list.positionViewAtEnd()
            wait(300)
            compare(footerShows(screen), ["pageError", "pageRetry"])

            pressInFooter(screen, "pageRetry")
            tryCompare(list, "count", 26)
            tryVerify(function() { return footerShows(screen).length === 0 })
        }

        function test_rowsTakeTheFocusAndPlayFromTheKeyboard_data() {
            return [
                { tag: "return", key: Qt.Key_Return },
                { tag: "keypad enter", key: Qt.Key_Enter },
                { tag: "select", key: Qt.Key_Select }
            ]
        }

        function test_rowsTakeTheFocusAndPlayFromTheKeyboard(data) {
            const screen = open(fixture.ownEpisodesGroup(5))
            const list = rows(screen)
            compare(list.count, 5)
            compare(footerShows(screen), []) // the group's own episodes: no pages
            waitForRendering(list)
            list.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 1)
            const row = list.currentItem
            verify(row.activeFocus)
            verify(Qt.colorEqual(row.background.color, Theme.accentTint))
            verify(!list.itemAtIndex(0).activeFocus)

            keyClick(data.key)
            tryVerify(function() { return Router.currentPath.indexOf("/video-player/") === 0 })
            compare(fixture.playlistSize(), 5)
            compare(fixture.playlistIndex(), 1)
            compare(fixture.playlistName(1), "Own.S01E02.mkv")
        }

        function test_aClickedRowPlaysWithThisListAsThePlaylist() {
            const screen = open(fixture.ownEpisodesGroup(4))
            const list = rows(screen)
            waitForRendering(list)
            const row = list.itemAtIndex(2)
            compare(row.number, 3)
            compare(row.title, "Own.S01E03")
            compare(row.Accessible.name, "Own.S01E03")
            compare(row.size, "3.0 MB")
            mouseClick(row, row.width / 3, row.height / 2)
            tryVerify(function() { return Router.currentPath.indexOf("/video-player/") === 0 })
            compare(fixture.playlistSize(), 4)
            compare(fixture.playlistIndex(), 2)
        }

        function test_emptyStates_data() {
            return [
                { tag: "unknown group", group: "", shows: "noGroup", text: Strings.emptyTvSeries },
                { tag: "no episodes", group: "own0", shows: "noEpisodes", text: Strings.noEpisodes }
            ]
        }

        function test_emptyStates(data) {
            const screen = open(data.group === "own0" ? fixture.ownEpisodesGroup(0) : "no-such-group")
            const shown = child(screen, data.shows)
            verify(shown.visible)
            compare(rows(screen).visible, false)
            compare(child(screen, "firstPageSpinner").visible, false)
            const label = data.shows === "noGroup" ? shown : shown.children[1]
            compare(label.text, data.text)
            compare(label.Accessible.name, data.text)
        }
    }
}
