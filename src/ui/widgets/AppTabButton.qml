import QtQuick
import QtQuick.Controls
import Ciravo

// A TabButton whose accessible press does what its click does (see ScreenReaderPress).
TabButton {
    id: control
    Accessible.onPressAction: ScreenReaderPress.click(control)
}
