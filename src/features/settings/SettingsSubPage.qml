import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The page of one settings section: its subtitle as a lead text, then its content, all scrolling.
Flickable {
    id: page
    property string section
    readonly property Item content: loader.item
    readonly property SettingsSections sections: SettingsSections {}

    contentHeight: column.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: Math.max(16, (page.width - width) / 2)
        y: 8
        width: Math.min(720, page.width - 32)
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: page.sections.subtitleOf(page.section)
            color: Theme.textSecondary
            font: Theme.body
            wrapMode: Text.Wrap
        }
        Loader {
            id: loader
            Layout.fillWidth: true
            sourceComponent: {
                switch (page.section) {
                case "profile": return profile
                case "storage": return storage
                case "loginHistory": return loginHistory
                case "downloads": return downloads
                case "language": return language
                case "other": return other
                }
                return null
            }
        }
    }

    Component { id: profile; ProfileSection {} }
    Component { id: storage; StorageSection {} }
    Component { id: loginHistory; LoginHistorySection {} }
    Component { id: downloads; DownloadsSection {} }
    Component { id: language; LanguageSection {} }
    Component { id: other; OtherSection {} }
}
