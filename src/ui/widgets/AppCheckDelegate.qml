import QtQuick
import QtQuick.Controls
import Ciravo

// A CheckDelegate whose accessible press and toggle do what its click does (see ScreenReaderPress).
CheckDelegate {
    id: control
    Accessible.onPressAction: ScreenReaderPress.click(control)
    Accessible.onToggleAction: ScreenReaderPress.click(control)
}
