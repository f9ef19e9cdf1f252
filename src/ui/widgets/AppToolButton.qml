import QtQuick
import QtQuick.Controls
import Ciravo

// A ToolButton whose accessible press does what its click does (see ScreenReaderPress).
ToolButton {
    id: control
    Accessible.onPressAction: ScreenReaderPress.click(control)
}
