import QtQuick
import QtQuick.Layouts
import Ciravo

// A rounded card holding rows of a settings page.
Rectangle {
    id: card
    default property alias rows: column.data
    property bool highlighted: false
    radius: 14
    color: Theme.surface
    border.width: highlighted ? 2 : 1
    border.color: highlighted ? Theme.accent : Theme.border
    implicitHeight: column.implicitHeight + 8
    implicitWidth: 320

    ColumnLayout {
        id: column
        x: 4
        y: 4
        width: card.width - 8
        spacing: 0
    }
}
