import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The storage-services page: the Fshare, PikPak and WebDAV accounts the player takes its links
// from; a row opens that host's account dialog.
ColumnLayout {
    id: section
    spacing: 12
    readonly property HostAccountDialogs hostDialogs: HostAccountDialogs {}

    Component.onCompleted: StorageAccounts.reload()

    SettingsCard {
        Layout.fillWidth: true
        Repeater {
            model: [
                { host: "fshare", label: Strings.fshareVipLabel, image: "fshare" },
                { host: "pikpak", label: Strings.pikpakVipLabel, image: "pikpak" },
                { host: "webdav", label: Strings.webdavLabel, image: "webdav" }
            ]
            ColumnLayout {
                required property var modelData
                required property int index
                readonly property string account: modelData.host === "fshare" ? StorageAccounts.fshareAccount
                                                : modelData.host === "pikpak" ? StorageAccounts.pikpakAccount
                                                : StorageAccounts.webdavAccount
                Layout.fillWidth: true
                spacing: 0
                AppDivider { Layout.fillWidth: true; visible: index > 0; Layout.leftMargin: 60 }
                StorageServiceRow {
                    Layout.fillWidth: true
                    objectName: "storage_" + modelData.host
                    label: modelData.label
                    imageName: modelData.image
                    account: parent.account
                    onClicked: section.hostDialogs.open(section, modelData.host, function(changed) {
                        if (changed)
                            StorageAccounts.accountsChanged()
                    })
                }
            }
        }
    }
}
