import QtQuick
import QtTest
import Ciravo

// The six one-time-code boxes: typing, pasting, overflow and Backspace.
Item {
    id: root
    width: 600
    height: 200

    Component {
        id: boxesComponent
        OtpInput {
            property var edits: []
            onDigitEdited: (index, digit) => edits.push(index + ":" + digit)
        }
    }

    TestCase {
        name: "OtpInput"
        when: windowShown

        function make(digits) {
            const boxes = createTemporaryObject(boxesComponent, root, digits ? { digits: digits } : {})
            verify(boxes)
            return boxes
        }

        function texts(boxes) {
            const t = []
            for (let i = 0; i < 6; ++i)
                t.push(boxes.box(i).text)
            return t
        }

        function focused(boxes) {
            for (let i = 0; i < 6; ++i) {
                if (boxes.box(i).activeFocus)
                    return i
            }
            return -1
        }

        function test_filledFromTheStateOnCreation() {
            const boxes = make(["1", "2", "", "4", "", ""])
            compare(texts(boxes), ["1", "2", "", "4", "", ""])
            compare(boxes.edits, [])
        }

        function test_typingMovesOn() {
            const boxes = make()
            boxes.focusFirst()
            keyClick(Qt.Key_3)
            keyClick(Qt.Key_A) // not a digit: the box stays empty
            keyClick(Qt.Key_7)
            compare(texts(boxes), ["3", "7", "", "", "", ""])
            compare(boxes.edits, ["0:3", "1:", "1:7"])
            compare(focused(boxes), 2)
        }

        function test_edits_data() {
            return [
                { tag: "six digits pasted into the first box", box: 0, text: "123456",
                  boxes: ["1", "2", "3", "4", "5", "6"], edits: ["0:1", "1:2", "2:3", "3:4", "4:5", "5:6"], focus: 5 },
                { tag: "a paste with separators", box: 0, text: "12 34-56",
                  boxes: ["1", "2", "3", "4", "5", "6"], edits: ["0:1", "1:2", "2:3", "3:4", "4:5", "5:6"], focus: 5 },
                { tag: "overflow past the last box is dropped", box: 3, text: "98765",
                  boxes: ["", "", "", "9", "8", "7"], edits: ["3:9", "4:8", "5:7"], focus: 5 },
                { tag: "a second digit typed into a full box spreads", box: 2, text: "45",
                  boxes: ["", "", "4", "5", "", ""], edits: ["2:4", "3:5"], focus: 4 },
                { tag: "a second digit in the last box", box: 5, text: "12",
                  boxes: ["", "", "", "", "", "1"], edits: ["5:1"], focus: 5 },
                { tag: "one digit", box: 4, text: "8",
                  boxes: ["", "", "", "", "8", ""], edits: ["4:8"], focus: 5 },
                { tag: "letters only clear the box", box: 1, text: "ab",
                  boxes: ["", "", "", "", "", ""], edits: ["1:"], focus: -1 }
            ]
        }

        function test_edits(data) {
            const boxes = make()
            boxes.applyEdit(data.box, data.text)
            compare(texts(boxes), data.boxes)
            compare(boxes.edits, data.edits)
            if (data.focus >= 0)
                compare(focused(boxes), data.focus)
        }

        function test_backspaceInAnEmptyBoxGoesBack() {
            const boxes = make(["1", "2", "", "", "", ""])
            boxes.focusBox(2)
            keyClick(Qt.Key_Backspace)
            compare(focused(boxes), 1)
            compare(boxes.box(1).cursorPosition, 1)
            compare(texts(boxes), ["1", "2", "", "", "", ""]) // the digit before stays
            compare(boxes.edits, [])
            keyClick(Qt.Key_Backspace) // now in a full box: the digit goes
            compare(texts(boxes), ["1", "", "", "", "", ""])
            compare(boxes.edits, ["1:"])
            compare(focused(boxes), 1)
        }

        function test_backspaceInTheEmptyFirstBoxDoesNothing() {
            const boxes = make()
            boxes.focusFirst()
            keyClick(Qt.Key_Backspace)
            compare(focused(boxes), 0)
            compare(boxes.edits, [])
        }

        function test_disabledBoxesTakeNothing() {
            const boxes = make()
            boxes.enabled = false
            mouseClick(boxes.box(0))
            keyClick(Qt.Key_5)
            compare(texts(boxes), ["", "", "", "", "", ""])
        }
    }
}
