import QtQuick
import QtQuick.Controls
import Ciravo

// A Switch whose accessible press and toggle do what its click does (see ScreenReaderPress).
Switch {
    id: control
    Accessible.onPressAction: ScreenReaderPress.click(control)
    Accessible.onToggleAction: ScreenReaderPress.click(control)
}
