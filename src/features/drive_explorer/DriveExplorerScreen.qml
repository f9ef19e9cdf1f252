import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ciravo

// A full page that browses a drive folder by folder (DriveExplorerModel): the breadcrumb as its
// title, the current folder's rows, and the button that adds the ticked items to the library.
// open() starts at the root; back at the root, or a confirm, closes it. It covers its parent (the
// page it is opened from), so the window's title bar stays usable.
Popup {
    id: page
    PopupName { popup: page; text: page.explorer.breadcrumb.length > 0 ? page.explorer.breadcrumb[page.explorer.breadcrumb.length - 1] : "" }
    required property DriveExplorerModel explorer

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: false
    // The theme's colours wherever the page that holds it sits.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    focus: true
    closePolicy: Popup.NoAutoClose

    onAboutToShow: explorer.start()

    function goBack() {
        if (!explorer.back())
            close()
    }

    Connections {
        target: page.explorer
        function onCloseRequested() { page.close() }
    }

    background: Rectangle { color: Theme.background }

    contentItem: Item {
        focus: true
        // The back keys go to the explorer, not to the route stack below it.
        Keys.onShortcutOverride: (event) => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                    || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier)))
                event.accepted = true
        }
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                    || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))) {
                page.goBack()
                event.accepted = true
            }
        }

        Item {
            id: titleBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 56

            AppToolButton {
                id: backButton
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: Strings.back
                ToolTip.text: Strings.back
                ToolTip.visible: hovered
                ToolTip.delay: 600
                contentItem: Icon { name: "arrow-back"; color: Theme.text; size: 22 }
                onClicked: page.goBack()
            }
            BreadcrumbBar {
                objectName: "breadcrumb"
                anchors.left: backButton.right
                anchors.leftMargin: 4
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                names: page.explorer.breadcrumb
                onCrumbActivated: (index) => page.explorer.openCrumb(index)
            }
        }
        AppDivider {
            id: divider
            anchors.top: titleBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
        }

        Item {
            id: body
            anchors.top: divider.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.top

            BusyIndicator {
                objectName: "explorerSpinner"
                anchors.centerIn: parent
                running: page.explorer.loading
                visible: running
            }

            Column {
                objectName: "explorerError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                spacing: 16
                visible: !page.explorer.loading && page.explorer.failed
                Label {
                    width: parent.width
                    text: page.explorer.error.length > 0 ? page.explorer.error : Strings.connectionError
                    font: Theme.body
                    color: Theme.text
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                AccentButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Strings.retry
                    onClicked: page.explorer.retry()
                }
            }

            Label {
                objectName: "explorerEmpty"
                anchors.centerIn: parent
                visible: !page.explorer.loading && !page.explorer.failed && list.count === 0
                text: Strings.noFilesFound
                font: Theme.body
                color: Theme.textSecondary
            }

            ListView {
                id: list
                objectName: "explorerList"
                anchors.fill: parent
                visible: !page.explorer.loading && !page.explorer.failed && count > 0
                clip: true
                model: page.explorer.entries
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: Loader {
                    required property int index
                    required property string kind
                    required property string name
                    required property string formatLabel
                    required property string sizeText
                    required property bool selected
                    width: ListView.view.width
                    sourceComponent: kind === "folder" ? folderRow : fileRow

                    Component {
                        id: folderRow
                        FolderRow {
                            name: parent ? parent.name : ""
                            selected: parent ? parent.selected : false
                            onOpenRequested: page.explorer.openFolder(index)
                            onToggleRequested: page.explorer.toggle(index)
                        }
                    }
                    Component {
                        id: fileRow
                        FileRow {
                            name: parent ? parent.name : ""
                            formatLabel: parent ? parent.formatLabel : ""
                            sizeText: parent ? parent.sizeText : ""
                            selected: parent ? parent.selected : false
                            onToggleRequested: page.explorer.toggle(index)
                        }
                    }
                }

                footer: Item {
                    width: ListView.view ? ListView.view.width : 0
                    height: page.explorer.hasMore ? 64 : 0
                    visible: page.explorer.hasMore
                    AppButton {
                        objectName: "loadMoreButton"
                        anchors.centerIn: parent
                        visible: !page.explorer.loadingMore
                        text: Strings.loadMore
                        flat: true
                        font.capitalization: Font.MixedCase
                        Material.foreground: Theme.accent
                        onClicked: page.explorer.loadMore()
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        running: page.explorer.loadingMore
                        visible: running
                    }
                }
            }
        }

        Rectangle {
            id: footer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: confirm.implicitHeight + 24
            color: Theme.background
            AppDivider { anchors.top: parent.top; anchors.left: parent.left; anchors.right: parent.right }
            AccentButton {
                id: confirm
                objectName: "confirmButton"
                anchors.fill: parent
                anchors.margins: 12
                enabled: page.explorer.selectedCount > 0
                text: page.explorer.selectedCount > 0 ? Strings.addNItems(page.explorer.selectedCount) : Strings.selectAll
                onClicked: page.explorer.confirm()
            }
        }
    }
}
