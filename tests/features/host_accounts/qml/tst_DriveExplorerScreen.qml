import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

Item {
    id: root
    width: 900
    height: 640

    Item { id: page; anchors.fill: parent }
    PickSourceMenu { id: menu; page: page }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = find(kids[i], name)
            if (found)
                return found
        }
        return null
    }
    // The item of that name that is shown, of several pages that carry one.
    function findShown(item, name) {
        if (!item)
            return null
        if (item.objectName === name && item.visible)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findShown(kids[i], name)
            if (found)
                return found
        }
        return null
    }
    // The row delegates of the list that show `name`.
    function rowNamed(list, name) {
        for (let i = 0; i < list.count; ++i) {
            const loader = list.itemAtIndex(i)
            if (loader && loader.name === name)
                return loader.item
        }
        return null
    }
    function shoot(name) {
        if (fixture.screenshotDir.length === 0)
            return
        testCase.wait(400) // let the controls' transitions end
        const image = testCase.grabImage(root.Window.contentItem)
        image.save(fixture.screenshotDir + "/" + name + ".png")
    }

    TestCase {
        id: testCase
        name: "DriveExplorerScreen"
        when: windowShown

        function init() {
            fixture.clearAccounts()
            AppLocale.setLocale("en")
        }

        function overlay() { return root.Overlay.overlay }

        function openExplorer() {
            menu.open()
            const webdavEntry = find(overlay(), "webdavSource")
            tryCompare(webdavEntry, "visible", true)
            tryCompare(menu, "opened", true)
            mouseClick(webdavEntry)
            const list = find(overlay(), "explorerList")
            verify(list)
            tryCompare(DriveExplorers.webdav, "loading", false)
            tryCompare(list, "visible", true)
            return list
        }

        // Only the computer when no drive is connected; a drive once its account is stored.
        function test_sourceMenuEntries() {
            let chosen = 0
            menu.deviceChosen.connect(function() { ++chosen })
            menu.open()
            tryCompare(menu, "opened", true)
            const device = find(overlay(), "deviceSource")
            compare(device.label, "Trên thiết bị")
            verify(device.visible)
            verify(!find(overlay(), "webdavSource").visible)
            verify(!find(overlay(), "pikpakSource").visible)
            shoot("source-menu-device-only")
            mouseClick(device)
            compare(chosen, 1)
            tryCompare(menu, "visible", false)

            fixture.storeWebDav(fixture.webdavUrl, "nas-user", "nas-pass")
            menu.open()
            tryCompare(find(overlay(), "webdavSource"), "visible", true)
            verify(!find(overlay(), "pikpakSource").visible)
            menu.close()
            tryCompare(menu, "visible", false)
        }

        function test_browseTickAndAdd() {
            fixture.storeWebDav(fixture.webdavUrl, "nas-user", "nas-pass")
            const list = openExplorer()
            const confirm = find(overlay(), "confirmButton")
            compare(confirm.text, "Select all")
            verify(!confirm.enabled)
            shoot("explorer-root")

            mouseClick(rowNamed(list, "Movies"), 120, 30)
            tryCompare(DriveExplorers.webdav, "loading", false)
            compare(DriveExplorers.webdav.breadcrumb, ["NAS", "Movies"])
            tryVerify(function() { return rowNamed(list, "Paper.Moon.2021.mp4") !== null })
            const file = rowNamed(list, "Paper.Moon.2021.mp4")
            compare(file.formatLabel, "MP4")
            compare(file.sizeText, "4 KB")
            mouseClick(file, file.width / 2, file.height / 2)
            tryCompare(file, "selected", true)
            compare(confirm.text, "Add 1 items")
            verify(confirm.enabled)
            const longRow = rowNamed(list, "The.Extraordinarily.Long.Named.Director.Cut.Of.A.Film.That.Never.Ends.2160p.UHD.BluRay.x265.mkv")
            mouseClick(longRow, longRow.width / 2, longRow.height / 2)
            compare(confirm.text, "Add 2 items")
            shoot("explorer-movies-ticked")

            // The root crumb leads back; the folder there is ticked with its box.
            const crumbs = find(overlay(), "breadcrumb")
            crumbs.crumbActivated(0)
            tryCompare(DriveExplorers.webdav, "loading", false)
            tryVerify(function() { return rowNamed(list, "Series") !== null })
            const series = rowNamed(list, "Series")
            series.toggleRequested()
            compare(confirm.text, "Add 3 items")

            AppLocale.setLocale("vi")
            compare(confirm.text, "Thêm 3 mục")
            shoot("explorer-root-ticked-vi")
            AppLocale.setLocale("en")

            mouseClick(confirm)
            tryCompare(list, "visible", false) // the page closed
            verify(fixture.libraryFilePaths().indexOf("webdav:/Movies/Paper.Moon.2021.mp4") >= 0)
            verify(fixture.libraryGroupPaths().indexOf("webdav:/Series") >= 0)
        }

        // Escape goes up one folder, and at the root closes the page.
        function test_backKey() {
            fixture.storeWebDav(fixture.webdavUrl, "nas-user", "nas-pass")
            const list = openExplorer()
            mouseClick(rowNamed(list, "Empty"), 120, 30)
            tryCompare(DriveExplorers.webdav, "loading", false)
            const empty = find(overlay(), "explorerEmpty")
            tryCompare(empty, "visible", true)
            compare(empty.text, "No files found")
            shoot("explorer-empty")
            keyClick(Qt.Key_Escape)
            tryCompare(DriveExplorers.webdav, "atRoot", true)
            tryCompare(DriveExplorers.webdav, "loading", false)
            verify(list.visible)
            keyClick(Qt.Key_Escape)
            tryCompare(list, "visible", false)
        }

        function test_errorAndRetry() {
            fixture.storeWebDav(fixture.webdavUrl, "nas-user", "wrong-pass")
            menu.open()
            const webdavEntry = find(overlay(), "webdavSource")
            tryCompare(webdavEntry, "visible", true)
            mouseClick(webdavEntry)
            tryCompare(DriveExplorers.webdav, "loading", false)
            const error = find(overlay(), "explorerError")
            tryCompare(error, "visible", true)
            compare(DriveExplorers.webdav.error, "Sai tài khoản hoặc mật khẩu WebDAV.")
            shoot("explorer-error")
            fixture.storeWebDav(fixture.webdavUrl, "nas-user", "nas-pass")
            const retry = error.children[1]
            compare(retry.text, "Retry")
            mouseClick(retry)
            tryCompare(DriveExplorers.webdav, "loading", false)
            tryCompare(error, "visible", false)
            verify(DriveExplorers.webdav.entries.rowCount() > 0)
            keyClick(Qt.Key_Escape)
        }

        // A server error of the host has no sentence of its own: the page says the connection
        // failed, in the interface language, and the retry reads the folder again.
        function test_pikpakServerErrorShowsConnectionError() {
            fixture.storePikPak("pikpak@ciravo.test", "pikpak-pass-123")
            fixture.failPikPakListings(2) // the listing and its one retry after a fresh sign-in
            menu.open()
            const pikpakEntry = find(overlay(), "pikpakSource")
            tryCompare(pikpakEntry, "visible", true)
            mouseClick(pikpakEntry)
            tryCompare(DriveExplorers.pikpak, "failed", true, 15000)
            tryCompare(DriveExplorers.pikpak, "loading", false)
            compare(DriveExplorers.pikpak.error, "")
            const error = findShown(overlay(), "explorerError")
            verify(error)
            const message = error.children[0]
            compare(message.text, "Connection error, try again")
            compare(message.Accessible.name, "Connection error, try again")
            AppLocale.setLocale("vi")
            compare(message.text, "Lỗi kết nối, thử lại sau")
            shoot("pikpak-explorer-server-error-vi")
            AppLocale.setLocale("en")

            mouseClick(error.children[1])
            tryCompare(DriveExplorers.pikpak, "loading", false, 15000)
            verify(!DriveExplorers.pikpak.failed)
            tryCompare(error, "visible", false)
            verify(DriveExplorers.pikpak.entries.rowCount() > 0)
            keyClick(Qt.Key_Escape)
            tryCompare(findShown(overlay(), "explorerList"), "visible", false)
        }
    }
}
