import QtQuick
import QtQuick.Controls
import Ciravo

// The three tabs of the library (all, films, series), each with its count when above 0. Equal
// widths, 48 high, a bottom border line; the selected tab is bold with a 2-unit accent underline.
Item {
    id: bar
    property int currentIndex: 0
    property int allCount: 0
    property int moviesCount: 0
    property int tvCount: 0
    signal tabSelected(int index)

    implicitHeight: 48

    readonly property var tabs: [
        { icon: "collection", label: Strings.tabAll, count: bar.allCount },
        { icon: "film", label: Strings.tabMovies, count: bar.moviesCount },
        { icon: "tv", label: Strings.tabTvSeries, count: bar.tvCount }
    ]

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.border
    }

    Row {
        id: row
        anchors.fill: parent
        Repeater {
            model: bar.tabs
            delegate: AppAbstractButton {
                id: tab
                required property int index
                required property var modelData
                readonly property bool selected: bar.currentIndex === index
                width: row.width / 3
                height: row.height
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: selected
                onClicked: bar.tabSelected(index)

                background: Rectangle {
                    color: tab.hovered ? Theme.hover : Theme.none
                    opacity: tab.hovered ? 0.5 : 1
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: tab.modelData.icon
                            size: 18
                            color: tab.selected ? Theme.primary : Theme.textSecondary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.modelData.label
                            color: tab.selected ? Theme.text : Theme.textSecondary
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: tab.selected ? Font.Bold : Font.Medium
                        }
                        CountBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: tab.modelData.count > 0
                            count: tab.modelData.count
                            highlighted: tab.selected
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 2
                    width: tab.selected ? parent.width : 0
                    color: Theme.primary
                    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                }
            }
        }
    }
}
