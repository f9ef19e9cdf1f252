import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ciravo

// Where to add films from: this computer (always), the user's PikPak drive and WebDAV server (each
// only when its account is stored). Choosing a drive opens its explorer over `page` (the page the
// menu is opened from); without an account by then, the account dialog comes first.
//
//   PickSourceMenu { id: sources; page: homePage; onDeviceChosen: pickFiles() }
//   sources.open()
Drawer {
    id: menu
    PopupName { popup: menu; text: Strings.addFiles }
    property Item page: parent
    signal deviceChosen()

    property bool pikpakStored: false
    property bool webdavStored: false

    edge: Qt.BottomEdge
    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: entries.implicitHeight + 24
    modal: true
    focus: true
    // The theme's colours wherever the page that holds it sits.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    interactive: opened

    onAboutToShow: {
        pikpakStored = false
        webdavStored = false
        HostAccounts.isConnected("pikpak", (stored) => menu.pikpakStored = stored)
        HostAccounts.isConnected("webdav", (stored) => menu.webdavStored = stored)
    }

    background: Rectangle {
        color: Theme.surface
        radius: 16
        Rectangle { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom; height: 16; color: parent.color }
    }

    Column {
        id: entries
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12

        SourceMenuEntry {
            objectName: "deviceSource"
            width: parent.width
            iconName: "laptop"
            label: DriveExplorers.deviceLabel
            onClicked: { menu.close(); menu.deviceChosen() }
        }
        SourceMenuEntry {
            objectName: "pikpakSource"
            width: parent.width
            visible: menu.pikpakStored
            iconName: "cloud"
            label: DriveExplorers.pikpakLabel
            onClicked: { menu.close(); menu.openDrive("pikpak") }
        }
        SourceMenuEntry {
            objectName: "webdavSource"
            width: parent.width
            visible: menu.webdavStored
            iconName: "wifi"
            label: DriveExplorers.webdavLabel
            onClicked: { menu.close(); menu.openDrive("webdav") }
        }
    }

    // The account may have gone since the menu opened: look again, and ask for it first if so.
    function openDrive(host) {
        HostAccounts.isConnected(host, (stored) => {
            if (stored)
                menu.explorerOf(host).open()
            else
                menu.dialogOf(host).open()
        })
    }
    function explorerOf(host) { return host === "pikpak" ? pikpakExplorer.item.page : webdavExplorer }
    function dialogOf(host) { return host === "pikpak" ? pikpakDialog.item.dialog : webdavDialog }

    Loader {
        id: pikpakDialog
        active: HostAccounts.pikpak !== null
        // A loader shows only items: the dialog rides on one.
        sourceComponent: Item {
            property alias dialog: loginDialog
            PikPakLoginDialog {
                id: loginDialog
                onAnswered: (yes) => { if (yes) pikpakExplorer.item.page.open() }
            }
        }
    }
    WebDavLoginDialog {
        id: webdavDialog
        onAnswered: (yes) => { if (yes) webdavExplorer.open() }
    }
    Loader {
        id: pikpakExplorer
        active: DriveExplorers.pikpak !== null
        sourceComponent: Item {
            property alias page: explorerPage
            PikPakDriveExplorerScreen { id: explorerPage; parent: menu.page }
        }
    }
    WebDavExplorerScreen { id: webdavExplorer; parent: menu.page }
}
