import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The other-settings page: clearing this device's library, and the support channels.
ColumnLayout {
    id: section
    spacing: 12
    readonly property SettingsActions actions: SettingsActions {}

    SettingsCard {
        Layout.fillWidth: true
        SettingsRow {
            Layout.fillWidth: true
            iconName: "bin"
            title: Strings.clearData
            subtitle: Strings.clearDataSubtitle
            OutlinedButton {
                objectName: "clearDataButton"
                text: Strings.clearData
                topPadding: 8; bottomPadding: 8; leftPadding: 14; rightPadding: 14
                font.pixelSize: 13
                onClicked: section.actions.confirmAndClearCache(section)
            }
        }
    }

    SectionHeader { text: Strings.supportHeader }

    SettingsCard {
        Layout.fillWidth: true
        SettingsRow {
            Layout.fillWidth: true
            iconName: "globe"
            title: Strings.websiteLink
            subtitle: SupportLinks.makerDomain
            chevron: true
            onClicked: SupportLinks.open(SupportLinks.websiteUrl)
        }
        AppDivider { Layout.fillWidth: true; Layout.leftMargin: 52 }
        SettingsRow {
            Layout.fillWidth: true
            iconName: "link"
            title: Strings.facebookFanpage
            subtitle: SupportLinks.fanpageUrl
            chevron: true
            onClicked: SupportLinks.open(SupportLinks.fanpageUrl)
        }
    }
}
