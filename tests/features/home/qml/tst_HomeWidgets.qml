import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

Item {
    id: root
    width: 1000
    height: 700

    Component { id: gridComponent; GroupGrid { width: 800; height: 600 } }
    Component { id: popoverComponent; HistoryPopover {} }
    Component { id: pickerComponent; DeviceFilePicker {} }
    Component { id: sortBarComponent; SortSelectBar { width: 800 } }
    Component { id: tabsComponent; HomeTabBar { width: 900 } }
    Component { id: sheetComponent; FileSelectionSheet {} }
    // What the sheet reads of its state while a merge gathers the episodes of its folders.
    Component {
        id: gatheringSelection
        ListModel {
            property bool gatheringEpisodes: true
            property bool sortAz: true
            property int totalTopLevel: 2
            property int totalSelected: 2
            property bool allSelected: true
            property bool mergeOffered: true
            property bool mergeAsSeries: true
            property int closes: 0
            signal closed()
            signal seriesNameRequested(string suggestion)
            function close() { ++closes }
        }
    }

    TestCase {
        name: "HomeWidgets"
        when: windowShown

        function test_gridColumns_data() {
            return [
                { tag: "600 wide", width: 600, columns: 3 },
                { tag: "2000 wide", width: 2000, columns: 10 },
                { tag: "2100 wide, held down", width: 2100, columns: 10 },
                { tag: "400 wide, held up", width: 400, columns: 3 },
                { tag: "800 wide", width: 800, columns: 4 },
                { tag: "1920 wide", width: 1920, columns: 10 },
                { tag: "1000 wide", width: 1000, columns: 5 },
            ]
        }
        function test_gridColumns(data) {
            const g = createTemporaryObject(gridComponent, root)
            compare(g.columnsFor(data.width), data.columns)
        }

        function test_tileGeometry_data() {
            return [
                { tag: "600", width: 600, cover: (600 - 32 - 2 * 12) / 3 * 1.5 },
                { tag: "1000", width: 1000, cover: (1000 - 32 - 4 * 12) / 5 * 1.5 },
            ]
        }
        function test_tileGeometry(data) {
            const g = createTemporaryObject(gridComponent, root)
            fuzzyCompare(g.coverHeightFor(data.width), data.cover, 0.001)
            fuzzyCompare(g.tileHeightFor(data.width), data.cover + 60, 0.001)
            // The columns and their spacing fill the width between the 16-unit margins.
            const c = g.columnsFor(data.width)
            fuzzyCompare(c * g.tileWidthFor(data.width) + (c - 1) * 12 + 32, data.width, 0.001)
        }

        function test_emptyState() {
            const g = createTemporaryObject(gridComponent, root)
            compare(g.count, 0)
            compare(g.emptyText, Strings.emptyTvSeries)
            compare(g.emptyIcon, "tv")
        }

        function test_historyPlacement_data() {
            return [
                { tag: "bar at the bottom opens upwards", x: 16, y: 636, w: 968, h: 56, W: 1000, H: 700,
                  top: undefined, bottom: 700 - 636 + 8, left: 16 },
                { tag: "anchor in the upper half opens downwards", x: 300, y: 100, w: 200, h: 40, W: 1000, H: 700,
                  top: 148, bottom: undefined, left: 200 },
                { tag: "pushed left in a narrow window", x: 500, y: 600, w: 100, h: 56, W: 600, H: 700,
                  top: undefined, bottom: 108, left: 600 - 280 - 16 },
                { tag: "never closer than 16 to the left", x: 40, y: 600, w: 100, h: 56, W: 1000, H: 700,
                  top: undefined, bottom: 108, left: 16 },
                { tag: "middle exactly at half opens upwards", x: 200, y: 322, w: 100, h: 56, W: 1000, H: 700,
                  top: undefined, bottom: 386, left: 100 },
            ]
        }
        function test_historyPlacement(data) {
            const p = createTemporaryObject(popoverComponent, root)
            const spot = p.placement(data.x, data.y, data.w, data.h, data.W, data.H)
            compare(spot.top, data.top)
            compare(spot.bottom, data.bottom)
            compare(spot.left, data.left)
        }

        function test_historyLines_data() {
            return [
                { tag: "address", entry: { input: "https://cdn.example.com/films/Movie.2020.mkv", isUrl: true },
                  first: "cdn.example.com", second: "Movie.2020.mkv" },
                { tag: "address without path", entry: { input: "https://cdn.example.com", isUrl: true },
                  first: "cdn.example.com", second: "" },
                { tag: "trailing slash", entry: { input: "https://cdn.example.com/films/", isUrl: true },
                  first: "cdn.example.com", second: "" },
                { tag: "not an address", entry: { input: "some text", isUrl: true }, first: "some text", second: "" },
                { tag: "code with title", entry: { input: "QH2024", title: "The Quiet Harbor", isUrl: false },
                  first: "QH2024", second: "The Quiet Harbor" },
                { tag: "code without title", entry: { input: "QH2024", isUrl: false }, first: "QH2024", second: "" },
            ]
        }
        function test_historyLines(data) {
            const p = createTemporaryObject(popoverComponent, root)
            const lines = p.linesOf(data.entry)
            compare(lines.first, data.first)
            compare(lines.second, data.second)
        }

        function test_pickerKeepsVideos() {
            const picker = createTemporaryObject(pickerComponent, root)
            const urls = ["file:///home/u/a.mkv", "file:///home/u/notes.txt", "file:///home/u/Show.S01E01.MKV",
                          "file:///home/u/My%20Film.mp4", "file:///home/u/noext", "file:///home/u/x.ts"]
            compare(picker.videoPathsOf(urls), ["/home/u/a.mkv", "/home/u/Show.S01E01.MKV", "/home/u/My Film.mp4",
                                                "/home/u/x.ts"])
            compare(picker.videoPathsOf(["file:///home/u/notes.txt"]), [])
        }

        // What the system's picker hands over on each platform, read as that platform's paths.
        function test_pickerReadsLocalPaths_data() {
            const windows = Qt.platform.os === "windows"
            return [
                { tag: "drive letter", url: "file:///C:/x.mkv", path: windows ? "C:/x.mkv" : "/C:/x.mkv" },
                { tag: "drive letter, escaped space", url: "file:///D:/Phim/T%C3%AAn%20phim.mkv",
                  path: windows ? "D:/Phim/Tên phim.mkv" : "/D:/Phim/Tên phim.mkv" },
                { tag: "network share", url: "file://nas/Films/Harbor%20Lights.mkv", path: "//nas/Films/Harbor Lights.mkv" },
                { tag: "escaped hash and percent", url: "file:///home/u/%23100%25.mkv", path: "/home/u/#100%.mkv" },
                { tag: "plain path", url: "/home/u/a.mkv", path: "/home/u/a.mkv" },
            ]
        }
        function test_pickerReadsLocalPaths(data) {
            const picker = createTemporaryObject(pickerComponent, root)
            compare(picker.videoPathsOf([data.url]), [data.path])
        }

        // Neither Escape nor a press outside closes the sheet while the merge gathers episodes;
        // once it is done, Escape closes it again.
        function test_sheetStaysWhileGathering() {
            const selection = createTemporaryObject(gatheringSelection, root)
            const sheet = createTemporaryObject(sheetComponent, root, { selection: selection })
            sheet.open()
            tryCompare(sheet, "opened", true)
            verify(findChild(sheet.contentItem, "gatheringVeil").visible)
            keyClick(Qt.Key_Escape)
            mouseClick(root, 10, 10)
            wait(50)
            verify(sheet.visible)
            compare(selection.closes, 0)

            selection.gatheringEpisodes = false
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            compare(selection.closes, 1)
        }

        function test_selectionBarTexts() {
            const bar = createTemporaryObject(sortBarComponent, root, { selectionMode: true })
            const del = findChild(bar, "deleteSelection")
            const all = findChild(bar, "selectAll")
            compare(del.enabled, false)
            compare(all.text, "Chọn hết")
            bar.selectedCount = 3
            compare(del.enabled, true)
            bar.allSelected = true
            compare(all.text, "Bỏ chọn")
            let deletes = 0
            bar.deleteRequested.connect(function() { ++deletes })
            mouseClick(del)
            compare(deletes, 1)
        }

        function test_viewSwitchAsksForTheOtherMode() {
            const bar = createTemporaryObject(sortBarComponent, root, { viewMode: 0 })
            let asked = []
            bar.viewModeRequested.connect(function(mode) { asked.push(mode) })
            const sw = findChild(bar, "viewSwitch")
            mouseClick(sw)
            bar.viewMode = 1
            mouseClick(sw)
            compare(asked, [1, 0])
        }
    }
}
