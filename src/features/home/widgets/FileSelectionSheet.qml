import QtQuick
import QtQuick.Controls
import Ciravo

// The sheet in which the user chooses which found files and folders enter the library. Opens at
// 60 % of the window height and can be dragged between 40 % and 90 %; drawn light in both themes.
// `selection` is the sheet's state (FileSelection); closing the sheet any other way than confirming
// adds nothing.
Popup {
    id: sheet
    PopupName { popup: sheet; text: Strings.selectFilesToAdd }
    property var selection: null
    property real heightFraction: 0.6

    readonly property color ink: Theme.sheetInk
    readonly property color inkSecondary: Theme.sheetInkSecondary
    readonly property color inkMuted: Theme.sheetInkMuted
    readonly property color line: Theme.sheetLine

    modal: true
    focus: true
    padding: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height * heightFraction : 480
    x: 0
    y: parent ? parent.height - height : 0
    // While a merge gathers its episodes the sheet stays: closing it would drop the merge unseen.
    readonly property bool gathering: selection !== null && selection.gatheringEpisodes === true
    closePolicy: gathering ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: if (selection) selection.close()
    Connections {
        target: sheet.selection
        function onClosed() { sheet.close() }
        function onSeriesNameRequested(suggestion) {
            nameDialog.suggestion = suggestion
            nameDialog.open()
        }
    }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent.height; duration: 220; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "y"; to: sheet.parent.height; duration: 160; easing.type: Easing.InCubic } }

    Overlay.modal: Rectangle { color: Theme.sheetScrim }

    background: Rectangle {
        color: Theme.sheet
        radius: 20
        // Only the top corners are round: the bottom ones are covered.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: Theme.sheet }
    }

    contentItem: Item {
        // Drag handle: dragging changes the sheet's height within 40 % and 90 % of the window.
        Item {
            id: handleArea
            width: parent.width
            height: 24
            Rectangle { anchors.centerIn: parent; width: 40; height: 4; radius: 2; color: Theme.sheetHandle }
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
                    const total = sheet.parent.height
                    sheet.heightFraction = Math.max(0.4, Math.min(0.9, startFraction - (y - startY) / total))
                }
            }
        }
        Item {
            id: header
            anchors.top: handleArea.bottom
            width: parent.width
            height: 76
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.top: parent.top
                text: Strings.selectFilesToAdd
                color: sheet.ink
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }
            AppAbstractButton {
                id: azChip
                objectName: "sortAz"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.top: parent.top
                height: 30
                width: azRow.implicitWidth + 20
                checkable: true
                checked: sheet.selection ? sheet.selection.sortAz : true
                Accessible.role: Accessible.CheckBox
                Accessible.name: Strings.sortAzChip
                Accessible.checked: checked
                onClicked: if (sheet.selection) sheet.selection.sortAz = !sheet.selection.sortAz
                background: Rectangle {
                    radius: 15
                    color: azChip.checked ? Theme.accentSoft : Theme.sheetChip
                    border.width: 1
                    border.color: azChip.checked ? Theme.accent : sheet.line
                }
                contentItem: Item {
                    Row {
                        id: azRow
                        anchors.centerIn: parent
                        spacing: 4
                        Text {
                            text: Strings.sortAzChip
                            color: azChip.checked ? Theme.accent : sheet.inkSecondary
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.bold: true
                        }
                        Icon { name: "swap-vert"; size: 16; color: azChip.checked ? Theme.accent : sheet.inkSecondary }
                    }
                }
            }
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                text: sheet.selection ? Strings.nItems(sheet.selection.totalTopLevel) : ""
                color: sheet.inkSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            AppButton {
                objectName: "toggleAll"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 2
                flat: true
                text: sheet.selection && sheet.selection.allSelected ? Strings.deselectAll : Strings.selectAll
                contentItem: Text {
                    text: parent.text
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: sheet.selection.toggleAllSelected()
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: sheet.line }
        }

        ListView {
            id: rows
            objectName: "selectionRows"
            anchors.top: header.bottom
            anchors.bottom: footer.top
            width: parent.width
            clip: true
            model: sheet.selection
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: SelectionRow {
                width: rows.width
                selection: sheet.selection
                ink: sheet.ink
                inkSecondary: sheet.inkSecondary
                inkMuted: sheet.inkMuted
                line: sheet.line
            }
        }

        Column {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            bottomPadding: 16
            spacing: 8
            Rectangle { width: parent.width; height: 1; color: sheet.line }
            Item {
                visible: sheet.selection && sheet.selection.mergeOffered
                width: parent.width
                height: 44
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: "layers"; size: 20; color: Theme.accent }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Strings.mergeSelectedEpisodes
                        color: sheet.ink
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                }
                AppSwitch {
                    id: mergeSwitch
                    objectName: "mergeSwitch"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    checked: sheet.selection ? sheet.selection.mergeAsSeries : false
                    Accessible.name: Strings.mergeSelectedEpisodes
                    onToggled: sheet.selection.mergeAsSeries = checked
                }
            }
            AccentButton {
                id: confirmButton
                objectName: "confirmSelection"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 40
                height: 48
                topPadding: 0
                bottomPadding: 0
                enabled: sheet.selection && sheet.selection.totalSelected >= 1
                text: enabled ? Strings.addNItems(sheet.selection.totalSelected) : Strings.selectAll
                onClicked: sheet.selection.confirm()
            }
        }

        // While a merge fetches the first pages of its folders.
        Rectangle {
            objectName: "gatheringVeil"
            anchors.fill: parent
            visible: sheet.gathering
            color: Theme.sheetBusyVeil
            MouseArea { anchors.fill: parent }
            BusyIndicator {
                anchors.centerIn: parent
                running: parent.visible
                Accessible.role: Accessible.Indicator
                Accessible.name: Strings.loading
            }
        }
    }

    SeriesNameDialog {
        id: nameDialog
        parent: Overlay.overlay
        onAnswered: function(name) { if (sheet.selection) sheet.selection.answerSeriesName(name) }
    }
}
