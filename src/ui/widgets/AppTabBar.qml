import QtQuick
import QtQuick.Controls
import Ciravo

// The tab bar of the theme: an accent indicator under the selected label; selected labels 13 bold in
// the main text colour, the others 13 regular in the secondary text colour.
// AppTabBar { model: [Strings.tabAll, Strings.tabMovies]; currentIndex: ... }
TabBar {
    id: bar
    property var model: []
    Accessible.role: Accessible.PageTabList
    background: Rectangle {
        color: Theme.none
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
    }
    Repeater {
        model: bar.model
        AppTabButton {
            id: tab
            required property int index
            required property string modelData
            text: modelData // the label below draws it
            Accessible.role: Accessible.PageTab
            Accessible.name: modelData
            width: implicitWidth
            leftPadding: 14
            rightPadding: 14
            contentItem: Text {
                text: tab.modelData
                color: tab.checked ? Theme.text : Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: tab.checked
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Item {
                Rectangle {
                    visible: tab.checked
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 2
                    color: Theme.accent
                }
            }
        }
    }
}
