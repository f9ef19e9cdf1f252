import QtQuick
import QtQuick.Controls
import Ciravo

// The window the user lives in: the library as a grid or list of tiles under three tabs, with
// search, sort, a selection mode for deleting, the card that resumes the last opened file, and the
// floating input bar through which codes, links and local files come in.
Item {
    id: screen
    objectName: "home"

    property bool isEditMode: false
    property bool isSearchOpen: false
    readonly property bool isResolving: HomeIntake.isResolving
    readonly property bool isLoggedIn: HomeIntake.isLoggedIn

    LibraryTilesModel {
        id: tiles
        library: HomeNotifier
    }

    Component.onCompleted: {
        HomeIntake.refreshLoginState()
        // The library loads after the first frame of the screen.
        Qt.callLater(HomeIntake.screenShown)
    }

    // --- seams to the screens of other parts of the program -----------------------------------
    // The sign-in sheet: `onDone` runs after a successful sign-in, `onCancelled` when it closes without.
    function showLoginSheet(onDone, onCancelled) {
        let done = false
        const sheet = AccountSheets.showLoginSheet(screen, function() { done = true; if (onDone) onDone() })
        if (!sheet) {
            if (onCancelled)
                onCancelled()
            return
        }
        sheet.closed.connect(function() {
            // A success runs `onDone` right after the close; only a close without one cancels.
            Qt.callLater(function() { if (!done && onCancelled) onCancelled() })
        })
    }
    // The account checks of the file hosts before a file plays (an Fshare file needs an Fshare
    // account, a PikPak file a PikPak account; the user is asked for a missing one); `proceed` runs
    // when they pass and the screen is still shown.
    function checkHostAccounts(path, proceed) {
        HostAccounts.check.checkCredentialsAndProceed(path, function(ok) {
            if (ok && Router.stack.length === 1)
                proceed()
        })
    }
    // The menu of sources of the input bar; its entry for files on this device picks local files.
    function showPickSourceMenu(anchor, pickLocalFiles) {
        sourceMenu.pickLocalFiles = pickLocalFiles
        sourceMenu.open()
    }

    // --- actions ----------------------------------------------------------------------------
    function showSnackBar(text) { snackBar.show(text) }

    function openSettings() {
        Router.push("/settings")
    }
    function onSettingsTap() {
        if (isLoggedIn)
            openSettings()
        else
            showLoginSheet(function() { HomeIntake.afterSignIn(); screen.openSettings() })
    }
    function leaveEditMode() {
        isEditMode = false
        tiles.clearSelection()
    }
    function selectTab(index) {
        if (isEditMode)
            leaveEditMode()
        topBar.searchText = ""
        HomeNotifier.setTab(index)
    }
    function closeSearch() {
        topBar.searchText = ""
        HomeNotifier.setSearchQuery("")
        isSearchOpen = false
        screen.forceActiveFocus()
    }
    function openTile(row) {
        const id = tiles.openTile(row)
        if (id.length > 0)
            Router.push("/film-info/" + id)
    }
    function continueWatching() {
        const file = HomeNotifier.lastOpenedFile
        if (!file)
            return
        checkHostAccounts(file.path, function() {
            const id = HomeIntake.prepareContinue()
            if (id.length > 0)
                Router.push("/video-player/" + id)
        })
    }

    Connections {
        target: HomeIntake
        function onMessage(text) { screen.showSnackBar(text) }
        function onSignInRequested() {
            screen.showLoginSheet(function() { HomeIntake.signInSucceeded() },
                                  function() { HomeIntake.signInCancelled() })
        }
        function onFileSelectionOpened(sheet) {
            selectionSheet.selection = sheet
            selectionSheet.heightFraction = 0.6
            selectionSheet.open()
        }
    }
    // Back on this screen after another one closed: the sign-in state and the progress may have
    // changed there.
    Connections {
        target: Router
        function onStackChanged() {
            if (Router.stack.length === 1) {
                HomeIntake.refreshLoginState()
                HomeNotifier.refreshLastProgress()
            }
        }
    }

    Rectangle { anchors.fill: parent; color: Theme.background }
    // A tap on nothing in particular takes the keyboard focus away from the fields.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        onPressed: function(mouse) { screen.forceActiveFocus(); mouse.accepted = false }
    }

    Column {
        id: column
        anchors.fill: parent

        HomeTopBar {
            id: topBar
            width: parent.width
            signedIn: screen.isLoggedIn
            searchOpen: screen.isSearchOpen
            onSearchOpenRequested: {
                screen.isSearchOpen = true
                Qt.callLater(topBar.focusSearch)
            }
            onSearchCloseRequested: screen.closeSearch()
            onSearchEdited: function(text) { HomeNotifier.setSearchQuery(text) }
            onRestoreRequested: HomeIntake.restoreFromCloud()
            onSettingsRequested: screen.onSettingsTap()
        }

        Item {
            width: parent.width
            height: continueCard.visible ? continueCard.height + 12 : 0
            visible: HomeNotifier.lastOpenedFile !== undefined && HomeNotifier.lastOpenedFile !== null
            ContinueReadingCard {
                id: continueCard
                objectName: "continueCard"
                visible: parent.visible
                x: 16
                width: Math.min(parent.width - 32, 720)
                file: HomeNotifier.lastOpenedFile || null
                progress: HomeNotifier.lastProgress || null
                onClicked: screen.continueWatching()
            }
        }

        HomeTabBar {
            id: tabBar
            width: parent.width
            currentIndex: HomeNotifier.selectedTab
            allCount: HomeNotifier.allTabCount
            moviesCount: HomeNotifier.moviesTabCount
            tvCount: HomeNotifier.tvTabCount
            onTabSelected: function(index) { screen.selectTab(index) }
        }

        SortSelectBar {
            id: sortBar
            width: parent.width
            selectionMode: screen.isEditMode
            selectedCount: tiles.selectedCount
            allSelected: tiles.allSelected
            viewMode: HomeNotifier.viewMode
            sortOrder: HomeNotifier.sortOrder
            onCancelRequested: screen.leaveEditMode()
            onSelectAllRequested: tiles.toggleSelectAll()
            onDeleteRequested: {
                screen.isEditMode = false
                tiles.deleteSelected()
            }
            onViewModeRequested: function(mode) { HomeNotifier.viewMode = mode }
            onSortOrderRequested: function(order) { HomeNotifier.sortOrder = order }
        }

        AppDivider { width: parent.width }

        Item {
            id: body
            width: parent.width
            height: column.height - topBar.height - (continueCard.visible ? continueCard.height + 12 : 0)
                    - tabBar.height - sortBar.height - 1

            WaitSpinner {
                anchors.centerIn: parent
                waiting: HomeNotifier.isLoading
            }
            Label {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 560)
                visible: !HomeNotifier.isLoading && HomeNotifier.errorMessage.length > 0
                text: HomeNotifier.errorMessage
                color: Theme.primary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
            }
            GroupGrid {
                id: grid
                anchors.fill: parent
                visible: !HomeNotifier.isLoading && HomeNotifier.errorMessage.length === 0
                tiles: tiles
                viewMode: HomeNotifier.viewMode
                selectionMode: screen.isEditMode
                bottomSpace: 100
                emptyIcon: HomeNotifier.selectedTab === 0 ? "collection" : HomeNotifier.selectedTab === 1 ? "film" : "tv"
                emptyText: HomeNotifier.selectedTab === 0 ? Strings.emptyAll
                         : HomeNotifier.selectedTab === 1 ? Strings.emptyMovies : Strings.emptyTvSeries
                onTileTapped: function(row, tileId) { screen.openTile(row) }
                onTileLongPressed: function(row, tileId) {
                    screen.isEditMode = true
                    tiles.selectOnly(tileId)
                }
                onToggleSelection: function(tileId) { tiles.toggleSelected(tileId) }
            }
        }
    }

    FloatingInputBar {
        id: inputBar
        visible: !screen.isLoggedIn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 8
        barEnabled: !screen.isResolving
        onSubmitted: function(text) { HomeIntake.submit(text) }
        onFilesPicked: function(paths) { HomeIntake.importLocalFiles(paths) }
        onHistoryRequested: function(anchor) {
            historyPopover.anchorItem = anchor
            historyPopover.open()
        }
        onSourceMenuRequested: function(anchor) {
            screen.showPickSourceMenu(anchor, function() { inputBar.pickFiles() })
        }
    }

    ImportProgressCard {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: inputBar.visible ? inputBar.top : parent.bottom
        anchors.bottomMargin: 12
        progress: HomeIntake.localImport
    }

    BusyCard {
        objectName: "busyCard"
        anchors.centerIn: parent
        visible: screen.isResolving
    }

    HistoryPopover {
        id: historyPopover
        parent: screen
        entries: HomeNotifier.recentEntries
        onEntryChosen: function(input) { inputBar.submitEntry(input) }
        onClearRequested: HomeNotifier.clearHistory()
    }

    FileSelectionSheet {
        id: selectionSheet
        parent: screen
    }

    PickSourceMenu {
        id: sourceMenu
        property var pickLocalFiles: null
        page: screen
        onDeviceChosen: if (pickLocalFiles) pickLocalFiles()
    }

    HomeSnackBar {
        id: snackBar
        z: 10
    }
}
