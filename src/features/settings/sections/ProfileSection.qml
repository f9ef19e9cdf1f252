import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// The profile page: the signed-in account and its actions, or the way to sign in.
ColumnLayout {
    id: section
    spacing: 12
    readonly property SettingsActions actions: SettingsActions {}

    Component.onCompleted: AccountSession.reload()

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: AccountSession.loading
        running: visible
        Accessible.ignored: true
    }

    // Signed out.
    ColumnLayout {
        Layout.fillWidth: true
        visible: !AccountSession.loading && !AccountSession.failed && !AccountSession.signedIn
        spacing: 16
        Label {
            Layout.fillWidth: true
            text: Strings.signedOutPrompt
            color: Theme.text
            font: Theme.body
            wrapMode: Text.Wrap
        }
        AccentButton {
            objectName: "profileLogIn"
            text: Strings.logIn
            onClicked: AccountSheets.showLoginSheet(section, function() { AccountSession.reload() })
        }
    }

    // Signed in.
    ColumnLayout {
        objectName: "profileSignedIn"
        Layout.fillWidth: true
        visible: !AccountSession.loading && AccountSession.signedIn
        spacing: 12

        SettingsCard {
            Layout.fillWidth: true
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 16
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    width: 56; height: 56; radius: 28
                    color: Theme.accentTint
                    Label {
                        anchors.centerIn: parent
                        text: AccountSession.email.length > 0 ? AccountSession.email.charAt(0).toUpperCase() : ""
                        color: Theme.accent
                        font: Qt.font({ family: Theme.fontFamily, pixelSize: 24, weight: Font.Bold })
                        Accessible.ignored: true
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    SectionHeader { text: Strings.displayNameHeader; topPadding: 0; leftPadding: 0 }
                    Label {
                        objectName: "profileDisplayName"
                        Layout.fillWidth: true
                        text: AccountSession.displayName
                        color: Theme.text
                        font: Theme.bodyBold
                        elide: Text.ElideRight
                    }
                    SectionHeader { text: Strings.loginEmailHeader; topPadding: 8; leftPadding: 0 }
                    Label {
                        objectName: "profileEmail"
                        Layout.fillWidth: true
                        text: AccountSession.email
                        color: Theme.text
                        font: Theme.body
                        elide: Text.ElideMiddle
                    }
                }
            }
        }

        SectionHeader { text: Strings.otherDevicesHeader }

        SettingsCard {
            Layout.fillWidth: true
            SettingsRow {
                Layout.fillWidth: true
                iconName: "tv"
                title: Strings.signInOtherDevice
                OutlinedButton {
                    objectName: "profileGenerateCode"
                    text: Strings.generateCode
                    topPadding: 8; bottomPadding: 8; leftPadding: 14; rightPadding: 14
                    font.pixelSize: 13
                    onClicked: AccountSheets.showDeviceLoginCodeDialog(section)
                }
            }
            AppDivider { Layout.fillWidth: true; Layout.leftMargin: 52 }
            SettingsRow {
                Layout.fillWidth: true
                iconName: "logout"
                title: Strings.signOut
                subtitle: Strings.signOutSubtitle
                OutlinedButton {
                    objectName: "profileSignOut"
                    text: Strings.signOut
                    enabled: !AccountActions.busy
                    topPadding: 8; bottomPadding: 8; leftPadding: 14; rightPadding: 14
                    font.pixelSize: 13
                    onClicked: section.actions.confirmAndSignOut(section, function() { AccountSession.reload() })
                }
            }
            AppDivider { Layout.fillWidth: true; Layout.leftMargin: 52 }
            SettingsRow {
                Layout.fillWidth: true
                iconName: "bin"
                iconColor: section.actions.errorColor
                title: Strings.deleteAccount
                subtitle: Strings.deleteAccountSubtitle
                TextButton {
                    objectName: "profileDeleteAccount"
                    text: Strings.deleteAccount
                    enabled: !AccountActions.busy
                    flat: false
                    highlighted: true
                    Material.accent: section.actions.errorColor
                    Material.elevation: 0
                    onClicked: section.actions.confirmAndDeleteAccount(section, function() { AccountSession.reload() })
                }
            }
        }
    }
}
