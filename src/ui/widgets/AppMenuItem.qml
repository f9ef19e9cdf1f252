import QtQuick
import QtQuick.Controls
import Ciravo

// A MenuItem whose accessible press and toggle do what its click does (see ScreenReaderPress).
MenuItem {
    id: control
    Accessible.onPressAction: ScreenReaderPress.click(control)
    Accessible.onToggleAction: ScreenReaderPress.click(control)
}
