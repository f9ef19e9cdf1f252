import QtQuick
import QtQuick.Controls
import Ciravo

// A ItemDelegate whose accessible press does what its click does (see ScreenReaderPress).
ItemDelegate {
    id: control
    Accessible.onPressAction: ScreenReaderPress.click(control)
}
