import QtQuick
import Ciravo

// The sections of the settings screen, in display order, with their icon, title and subtitle.
QtObject {
    readonly property var ids: ["profile", "storage", "loginHistory", "downloads", "language", "other"]

    function iconOf(section) {
        return ({ profile: "person-circle", storage: "link", loginHistory: "clock",
                  downloads: "download-line", language: "globe", other: "gear" })[section] || ""
    }
    function titleOf(section) {
        switch (section) {
        case "profile": return Strings.profile
        case "storage": return Strings.storageServices
        case "loginHistory": return Strings.loginHistory
        case "downloads": return Strings.downloads
        case "language": return Strings.language
        case "other": return Strings.otherSettings
        }
        return ""
    }
    function subtitleOf(section) {
        switch (section) {
        case "profile": return Strings.profileSubtitle
        case "storage": return Strings.storageServicesSubtitle
        case "loginHistory": return Strings.loginHistorySubtitle
        case "downloads": return Strings.downloadsSubtitle
        case "language": return Strings.languageSubtitle
        case "other": return Strings.otherSettingsSubtitle
        }
        return ""
    }
}
