import QtQuick
import QtQuick.Controls
import Ciravo

// Six boxes of one digit each for the one-time code. Typing moves on to the next box; a paste (or
// a second digit typed into a full box) spreads its digits over the boxes that follow; Backspace
// in an empty box goes back to the one before without clearing it.
Row {
    id: root
    // The digits as the sign-in state holds them (only read when the boxes are made).
    property var digits: ["", "", "", "", "", ""]
    readonly property int count: 6
    property string accessibleName: Strings.enterOtp
    signal digitEdited(int index, string digit)
    // True while the boxes themselves set texts (only edits from outside are handled).
    property bool applying: false

    spacing: 10

    function box(i) { return boxes.itemAt(i) }

    function focusBox(i) {
        const b = box(i)
        if (!b)
            return
        b.forceActiveFocus()
        b.cursorPosition = b.length
    }

    // What the boxes do when box i now holds `text` after an edit.
    function applyEdit(i, text) {
        applying = true
        spread(i, text)
        applying = false
    }

    function spread(i, text) {
        const digits = String(text).replace(/[^0-9]/g, "")
        if (digits.length === 0) {
            box(i).text = ""
            digitEdited(i, "")
        } else if (digits.length === 1) {
            box(i).text = digits
            box(i).cursorPosition = 1
            digitEdited(i, digits)
            if (i < count - 1)
                focusBox(i + 1)
        } else {
            for (let k = 0; k < digits.length && i + k < count; ++k) {
                box(i + k).text = digits[k]
                digitEdited(i + k, digits[k])
            }
            focusBox(Math.min(i + digits.length, count - 1))
        }
    }

    function focusFirst() { focusBox(0) }

    Repeater {
        id: boxes
        model: root.count
        TextField {
            id: field
            required property int index
            width: 48
            height: 56
            padding: 0
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            inputMethodHints: Qt.ImhDigitsOnly
            color: Theme.text
            selectionColor: Theme.accentTint
            selectedTextColor: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.bold: true
            Accessible.name: root.accessibleName + " " + (index + 1)
            Component.onCompleted: {
                const d = root.digits && root.digits[index] ? String(root.digits[index]) : ""
                if (d.length > 0) {
                    root.applying = true
                    text = d
                    root.applying = false
                }
            }
            // Edits of any origin: typing, a paste, a screen reader setting the text.
            onTextChanged: if (!root.applying) root.applyEdit(index, text)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Backspace && field.text.length === 0 && index >= 1) {
                    root.focusBox(index - 1)
                    event.accepted = true
                }
            }
            background: Rectangle {
                radius: 10
                color: Theme.surface
                border.width: field.activeFocus ? 1.5 : 1
                border.color: field.activeFocus ? Theme.accent : Theme.border
                opacity: field.enabled ? 1 : 0.6
            }
        }
    }
}
