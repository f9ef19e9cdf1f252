import QtQuick
import QtQuick.Controls
import Ciravo

// A CheckBox whose accessible press and toggle do what its click does (see ScreenReaderPress).
CheckBox {
    id: control
    Accessible.onPressAction: ScreenReaderPress.click(control)
    Accessible.onToggleAction: ScreenReaderPress.click(control)
}
