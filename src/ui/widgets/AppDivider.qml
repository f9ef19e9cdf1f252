import QtQuick
import Ciravo

// A divider of the theme: the border colour, 1 unit thick.
Rectangle {
    implicitHeight: 1
    implicitWidth: 1
    color: Theme.border
}
