import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

Item {
    id: root
    width: 600
    height: 400

    Component { id: buttonComponent; AccentButton { text: "Continue"; Accessible.name: text } }
    Component { id: fieldComponent; AppTextField { width: 300; placeholderText: "Email" } }
    Component { id: tabsComponent; AppTabBar { width: 400; model: ["All", "Movies", "TV Series"] } }
    Component { id: barComponent; AppBar { width: 600; title: "Settings" } }

    TestCase {
        name: "Controls"
        when: windowShown

        function test_accentButton() {
            const b = createTemporaryObject(buttonComponent, root)
            compare(b.background.radius, 10)
            compare(b.background.color, Qt.color("#E0492F"))
            compare(b.contentItem.color, Qt.color("#161210"))
            compare(b.font.pixelSize, 15)
            verify(b.font.bold)
            compare(b.leftPadding, 24)
            compare(b.topPadding, 14)
            let clicked = 0
            b.clicked.connect(function() { ++clicked })
            mouseClick(b)
            compare(clicked, 1)
            b.enabled = false
            mouseClick(b)
            compare(clicked, 1)
        }

        function test_textFieldOutlines() {
            const f = createTemporaryObject(fieldComponent, root)
            const outline = f.input.background
            compare(outline.radius, 10)
            compare(outline.border.width, 1)
            compare(outline.border.color, Theme.border)
            f.input.forceActiveFocus()
            compare(outline.border.width, 1.5)
            compare(outline.border.color, Qt.color("#E0492F"))
            f.input.focus = false
            f.errorText = "Invalid email"
            compare(outline.border.color, Qt.color("#E0492F"))
            compare(outline.border.width, 1)
            tryVerify(function() { return f.height > f.input.height }) // the error text shows under the field
            f.errorText = ""
            tryCompare(f, "height", f.input.height)
        }

        function test_tabBar() {
            const t = createTemporaryObject(tabsComponent, root)
            compare(t.count, 3)
            compare(t.currentIndex, 0)
            mouseClick(t.itemAt(2))
            compare(t.currentIndex, 2)
            verify(t.itemAt(2).contentItem.font.bold)
            verify(!t.itemAt(0).contentItem.font.bold)
            compare(t.itemAt(0).contentItem.color, Theme.textSecondary)
            compare(t.itemAt(1).text, "Movies") // Qt names a button for screen readers by its text
        }

        function test_appBarBackPopsTheRoute() {
            Router.go("/")
            Router.push("/settings")
            const bar = createTemporaryObject(barComponent, root)
            verify(bar.showBack)
            compare(bar.height, 56)
            Router.pop()
            verify(!bar.showBack)
        }
    }
}
