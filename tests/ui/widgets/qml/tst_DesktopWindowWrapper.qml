import QtQuick
import QtTest
import Ciravo

Item {
    id: root
    width: 800
    height: 500

    Component {
        id: frameComponent
        DesktopWindowWrapper {
            width: 800
            height: 500
            Rectangle { objectName: "page"; anchors.fill: parent; color: "steelblue" }
        }
    }

    TestCase {
        name: "DesktopWindowWrapper"
        when: windowShown

        property var frame
        SignalSpy { id: minimizeSpy; signalName: "minimizeRequested" }
        SignalSpy { id: maximizeSpy; signalName: "maximizeRequested" }
        SignalSpy { id: restoreSpy; signalName: "restoreRequested" }
        SignalSpy { id: closeSpy; signalName: "closeRequested" }

        function init() {
            DesktopFullScreen.active = false
            frame = createTemporaryObject(frameComponent, root)
            verify(frame)
            for (const spy of [minimizeSpy, maximizeSpy, restoreSpy, closeSpy]) {
                spy.target = frame
                spy.clear()
            }
        }

        function test_normalWindowHasFixedBarAbovePage() {
            compare(frame.mode, "fixed")
            verify(frame.titleBar.visible)
            compare(frame.titleBar.y, 0)
            compare(frame.titleBar.height, 32)
            compare(frame.pageArea.y, 32)
            compare(frame.pageArea.height, 500 - 32)
        }

        function test_maximisedBarSlidesInAndOut() {
            mouseMove(frame, 400, 200)             // the pointer starts away from the top edge
            frame.maximized = true
            compare(frame.mode, "overlay")
            compare(frame.pageArea.y, 0)
            compare(frame.pageArea.height, 500)
            tryCompare(frame.titleBar, "y", -32)
            verify(!frame.barShown)

            mouseMove(frame, 400, 200)
            mouseMove(frame, 400, 4)               // the 8-unit strip along the top
            verify(frame.barShown)
            tryCompare(frame.titleBar, "y", 0, 1000)

            mouseMove(frame, 400, 300)             // off the bar: hidden 600 ms later
            verify(frame.hideTimer.running)
            verify(frame.barShown)
            wait(300)
            verify(frame.barShown)
            tryCompare(frame, "barShown", false, 1000)
            tryCompare(frame.titleBar, "y", -32, 1000)
        }

        function test_pointerComingBackKeepsTheBar() {
            frame.maximized = true
            frame.hideDelay = 200
            mouseMove(frame, 400, 200)
            mouseMove(frame, 400, 4)
            verify(frame.barShown)
            mouseMove(frame, 400, 300)
            verify(frame.hideTimer.running)
            mouseMove(frame, 400, 10)              // back onto the bar before the delay ends
            verify(!frame.hideTimer.running)
            wait(350)
            verify(frame.barShown)
        }

        function test_restoreWhileBarShownGivesFixedBar() {
            frame.maximized = true
            frame.showBar()
            verify(frame.barShown)
            frame.maximized = false
            verify(!frame.barShown)
            compare(frame.mode, "fixed")
            compare(frame.titleBar.y, 0)
            compare(frame.pageArea.y, 32)
        }

        function test_fullScreenShowsPageAlone_data() {
            return [
                { tag: "player full screen, window normal", player: true, window: false, maximized: false },
                { tag: "player full screen, window maximised", player: true, window: false, maximized: true },
                { tag: "window full screen", player: false, window: true, maximized: false },
            ]
        }
        function test_fullScreenShowsPageAlone(data) {
            DesktopFullScreen.active = data.player
            frame.fullScreen = data.window
            frame.maximized = data.maximized
            compare(frame.mode, "bare")
            verify(!frame.titleBar.visible)
            compare(frame.pageArea.y, 0)
            compare(frame.pageArea.height, 500)
            mouseMove(frame, 400, 2)
            verify(!frame.titleBar.visible)
        }

        function test_doubleClickTogglesMaximise() {
            mouseDoubleClickSequence(frame.titleBar, 300, 16)
            compare(maximizeSpy.count, 1)
            frame.maximized = true
            frame.showBar()
            tryCompare(frame.titleBar, "y", 0, 1000)
            mouseDoubleClickSequence(frame.titleBar, 300, 16)
            compare(restoreSpy.count, 1)
        }

        function test_windowButtons() {
            const bar = frame.titleBar
            const minimize = findChild(bar, "minimizeButton")
            const maximize = findChild(bar, "maximizeButton")
            const close = findChild(bar, "closeButton")
            compare(maximize.glyph, "maximize")
            // Screen readers hear what each button does, in the interface language.
            compare(minimize.Accessible.name, Strings.minimizeWindow)
            compare(maximize.Accessible.name, Strings.maximizeWindow)
            compare(close.Accessible.name, Strings.closeWindow)
            mouseClick(minimize)
            compare(minimizeSpy.count, 1)
            mouseClick(maximize)
            compare(maximizeSpy.count, 1)
            frame.maximized = true
            compare(maximize.glyph, "restore")
            compare(maximize.Accessible.name, Strings.restoreWindow)
            frame.showBar()
            tryCompare(frame.titleBar, "y", 0, 1000)
            mouseClick(maximize)
            compare(restoreSpy.count, 1)
            mouseClick(close)
            compare(closeSpy.count, 1)
            compare(close.hoverColor, Qt.color("#E81123"))
        }

        function test_titleBarReachesScreenReaders() {
            compare(frame.titleBar.Accessible.role, Accessible.TitleBar)
            compare(frame.titleBar.Accessible.name, Strings.brandName)
        }

        function test_logoShowsWithoutTheFallbackIcon() {
            const logo = findChild(frame.titleBar, "titleBarLogo")
            verify(logo)
            tryCompare(logo, "status", Image.Ready, 2000)
            const loader = findChild(frame.titleBar, "logoFallback")
            verify(loader)
            compare(loader.item, null)
        }

        function test_missingLogoFallsBackToIcon() {
            frame.logoSource = "qrc:/no/such/logo.png"
            const bar = frame.titleBar
            let fallbackShown = false
            tryVerify(function() {
                const icons = []
                const walk = function(item) {
                    for (let i = 0; i < item.children.length; ++i) {
                        const c = item.children[i]
                        if (c.name === "play-circle" && c.visible) icons.push(c)
                        walk(c)
                    }
                }
                walk(bar)
                return icons.length === 1
            }, 2000)
        }
    }
}
