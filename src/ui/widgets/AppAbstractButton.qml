import QtQuick
import QtQuick.Controls
import Ciravo

// A AbstractButton whose accessible press does what its click does (see ScreenReaderPress).
AbstractButton {
    id: control
    Accessible.onPressAction: ScreenReaderPress.click(control)
}
