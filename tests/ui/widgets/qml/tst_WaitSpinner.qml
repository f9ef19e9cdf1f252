import QtQuick
import QtTest
import Ciravo

Item {
    id: root
    width: 200
    height: 200

    Component { id: spinnerComponent; WaitSpinner { delay: 800 } }
    Component { id: waitingAtStartComponent; WaitSpinner { delay: 800; waiting: true } }

    TestCase {
        name: "WaitSpinner"
        when: windowShown

        function test_showsOnlyOnceTheWaitLasts() {
            const s = createTemporaryObject(spinnerComponent, root)
            verify(!s.visible)
            s.waiting = true
            wait(60)
            verify(!s.visible && !s.running)
            tryCompare(s, "visible", true, 3000)
            verify(s.running)
            compare(s.Accessible.name, Strings.loading)
            verify(!s.Accessible.ignored)
            s.waiting = false
            verify(!s.visible && !s.running)
            verify(s.Accessible.ignored)
        }

        // A wait that ends before the delay shows nothing; the next wait starts its own delay.
        function test_aShortWaitShowsNothing() {
            const s = createTemporaryObject(spinnerComponent, root)
            s.waiting = true
            wait(60)
            s.waiting = false
            wait(900)
            verify(!s.visible)
            s.waiting = true
            wait(60)
            verify(!s.visible)
            tryCompare(s, "visible", true, 3000)
        }

        function test_waitingFromTheStart() {
            const s = createTemporaryObject(waitingAtStartComponent, root)
            verify(!s.visible)
            tryCompare(s, "visible", true, 3000)
        }
    }
}
