import QtQuick
import QtQuick.Controls
import Ciravo

// The metadata sheet: the lookup's own result and its alternatives as cards, and a search by name
// or by a title page address. Opens at 65 % of the window height and can be dragged between 40 % and
// 92 %. Choosing a card (or a title found by address) applies it; closing applies nothing.
Popup {
    id: sheet
    PopupName { popup: sheet; text: sheet.search ? sheet.search.title : "" }
    objectName: "metadataSheet"
    property var search: null
    property real heightFraction: 0.65

    function openWith(state) {
        search = state
        heightFraction = 0.65
        if (cards.headerItem)
            cards.headerItem.clear()
        open()
    }

    modal: true
    focus: true
    padding: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height * heightFraction : 480
    x: 0
    y: parent ? parent.height - height : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections {
        target: sheet.search
        function onChosen() { sheet.close() }
    }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent.height; duration: 220; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "y"; to: sheet.parent.height; duration: 160; easing.type: Easing.InCubic } }
    Overlay.modal: Rectangle { color: Theme.scrim }

    background: Rectangle {
        color: Theme.surface
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: Theme.surface }
    }

    contentItem: Item {
        Item {
            id: handleArea
            width: parent.width
            height: 24
            Rectangle { anchors.centerIn: parent; width: 40; height: 4; radius: 2; color: Theme.border }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SizeVerCursor
                property real startY: 0
                property real startFraction: 0
                onPressed: function(mouse) {
                    startY = mapToItem(null, 0, mouse.y).y
                    startFraction = sheet.heightFraction
                }
                onPositionChanged: function(mouse) {
                    const y = mapToItem(null, 0, mouse.y).y
                    sheet.heightFraction = Math.max(0.4, Math.min(0.92, startFraction - (y - startY) / sheet.parent.height))
                }
            }
        }
        Item {
            id: header
            anchors.top: handleArea.bottom
            width: parent.width
            height: 48
            Label {
                objectName: "metadataSheetTitle"
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.search ? sheet.search.title : ""
                color: Theme.text
                font: Theme.heading3
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppToolButton {
                id: closeButton
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Button
                Accessible.name: Strings.sheetClose
                ToolTip.visible: hovered
                ToolTip.text: Strings.sheetClose
                ToolTip.delay: 500
                contentItem: Icon { name: "close"; color: Theme.text; size: 22 }
                onClicked: sheet.close()
            }
        }
        AppDivider { id: divider; anchors.top: header.bottom; width: parent.width }
        ListView {
            id: cards
            anchors.top: divider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: sheet.search ? sheet.search.items : []
            header: ManualIdSection {
                width: cards.width
                search: sheet.search
            }
            delegate: ResultCard {
                required property int index
                required property var modelData
                width: cards.width
                best: index === 0
                title: modelData.title
                year: modelData.year
                overview: modelData.overview
                cast: modelData.cast
                poster: modelData.poster
                onChosen: sheet.search.choose(index)
            }
            ScrollBar.vertical: ScrollBar {}
        }
    }
}
