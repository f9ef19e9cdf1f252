import QtQuick
import QtQuick.Controls
import Ciravo

// A Button whose accessible press does what its click does (see ScreenReaderPress).
Button {
    id: control
    Accessible.onPressAction: ScreenReaderPress.click(control)
}
