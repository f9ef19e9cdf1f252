import QtQuick
import QtQuick.Controls
import Ciravo

// The home screen's top bar: logo, title, theme switch; at the right the search (a button that
// opens a 320-wide field), the cloud restore while signed in, and settings or sign-in.
Item {
    id: bar
    property bool signedIn: false
    property bool searchOpen: false
    property alias searchText: searchField.text
    signal searchOpenRequested()
    signal searchCloseRequested()
    signal searchEdited(string text)
    signal restoreRequested()
    signal settingsRequested()

    implicitHeight: 60

    function focusSearch() { searchField.forceActiveFocus() }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Item {
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            Image {
                id: logo
                anchors.fill: parent
                sourceSize: Qt.size(64, 64)
                source: Theme.dark ? "qrc:/qt/qml/Ciravo/assets/images/logo-dark.svg"
                                   : "qrc:/qt/qml/Ciravo/assets/images/logo-light.svg"
                visible: status === Image.Ready
            }
            Icon {
                anchors.centerIn: parent
                visible: logo.status !== Image.Ready
                name: "film"
                color: Theme.accent
                size: 28
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Strings.brandName
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.bold: true
        }
        AppToolButton {
            id: themeSwitch
            objectName: "themeSwitch"
            anchors.verticalCenter: parent.verticalCenter
            readonly property string tip: Theme.dark ? Strings.lightTheme : Strings.darkTheme
            ToolTip.visible: hovered
            ToolTip.text: tip
            ToolTip.delay: 500
            Accessible.name: tip
            contentItem: Icon { name: Theme.dark ? "sun" : "moon"; color: Theme.textSecondary; size: 22 }
            onClicked: ThemeMode.toggle()
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        AppToolButton {
            objectName: "openSearch"
            visible: !bar.searchOpen
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: Strings.search
            ToolTip.delay: 500
            Accessible.name: Strings.search
            contentItem: Icon { name: "search"; color: Theme.text; size: 22 }
            onClicked: bar.searchOpenRequested()
        }
        Rectangle {
            visible: bar.searchOpen
            anchors.verticalCenter: parent.verticalCenter
            width: 320
            height: 34
            radius: 17
            color: Theme.surface
            border.width: searchField.activeFocus ? 1.5 : 1
            border.color: searchField.activeFocus ? Theme.primary : Theme.border
            Icon {
                id: searchIcon
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                color: Theme.textMuted
                size: 18
            }
            TextField {
                id: searchField
                objectName: "searchField"
                anchors.left: searchIcon.right
                anchors.right: clearButton.visible ? clearButton.left : parent.right
                anchors.rightMargin: clearButton.visible ? 0 : 12
                anchors.verticalCenter: parent.verticalCenter
                height: 34
                topPadding: 0
                bottomPadding: 0
                leftPadding: 8
                background: null
                placeholderText: Strings.search
                placeholderTextColor: Theme.textMuted
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                verticalAlignment: TextInput.AlignVCenter
                Accessible.name: Strings.search
                onTextEdited: bar.searchEdited(text.trim())
                Keys.onEscapePressed: bar.searchCloseRequested()
            }
            AppToolButton {
                id: clearButton
                objectName: "clearSearch"
                visible: searchField.text.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                Accessible.name: Strings.clearSearch
                contentItem: Icon { name: "close"; color: Theme.textMuted; size: 16 }
                onClicked: {
                    searchField.text = ""
                    bar.searchEdited("")
                    searchField.forceActiveFocus()
                }
            }
        }
        AppToolButton {
            objectName: "closeSearch"
            visible: bar.searchOpen
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: Strings.closeSearch
            ToolTip.delay: 500
            Accessible.name: Strings.closeSearch
            contentItem: Icon { name: "close"; color: Theme.text; size: 22 }
            onClicked: bar.searchCloseRequested()
        }
        AppToolButton {
            objectName: "restoreFromCloud"
            visible: bar.signedIn
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: Strings.restoreFromCloud
            ToolTip.delay: 500
            Accessible.name: Strings.restoreFromCloud
            contentItem: Icon { name: "cloud-download"; color: Theme.text; size: 22 }
            onClicked: bar.restoreRequested()
        }
        AppToolButton {
            objectName: "settingsButton"
            anchors.verticalCenter: parent.verticalCenter
            readonly property string tip: bar.signedIn ? Strings.settings : Strings.login
            ToolTip.visible: hovered
            ToolTip.text: tip
            ToolTip.delay: 500
            Accessible.name: tip
            contentItem: Icon { name: bar.signedIn ? "settings" : "person"; color: Theme.text; size: 22 }
            onClicked: bar.settingsRequested()
        }
    }
}
