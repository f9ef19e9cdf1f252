import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// A row of the settings pages: an icon, a title, an optional subtitle, and at the right either a
// chevron (the row opens something) or the controls given as children.
AppAbstractButton {
    id: row
    property string iconName
    property string title
    property string subtitle
    property bool chevron: false
    property color iconColor: Theme.text
    default property alias trailing: trailingRow.data

    hoverEnabled: true
    padding: 14
    leftPadding: 16
    rightPadding: 12
    implicitWidth: 320
    Accessible.role: chevron ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    Accessible.description: subtitle

    background: Rectangle {
        radius: 12
        color: row.chevron && row.hovered ? Theme.hover : Theme.none
    }
    contentItem: RowLayout {
        spacing: 14
        Icon {
            Layout.alignment: Qt.AlignVCenter
            visible: row.iconName.length > 0
            name: row.iconName
            color: row.iconColor
            size: 22
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.title
                color: Theme.text
                font: Theme.bodyBold
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                color: Theme.textSecondary
                font: Theme.bodySmall
                wrapMode: Text.Wrap
            }
        }
        Row {
            id: trailingRow
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
        }
        Icon {
            Layout.alignment: Qt.AlignVCenter
            visible: row.chevron
            name: "chevron-right"
            color: Theme.textMuted
            size: 18
        }
    }
    HoverHandler { cursorShape: row.chevron ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
