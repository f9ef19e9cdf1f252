import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The settings screen ("/settings"): the list of sections; a section opens its page in place, and
// the back button returns to the list before it leaves the screen.
Page {
    id: screen
    objectName: "settingsScreen"
    readonly property string openSection: pages.depth > 1 && pages.currentItem ? pages.currentItem.section || "" : ""
    // A page is sliding in or out.
    readonly property bool busy: pages.busy

    readonly property SettingsSections sections: SettingsSections {}

    background: Rectangle { color: Theme.background }

    header: AppBar {
        title: screen.openSection.length > 0 ? sections.titleOf(screen.openSection) : Strings.settings
        showBack: true
        backAction: function() { screen.goBack() }
    }

    function openPage(section) {
        if (pages.depth > 1)
            pages.pop(null, StackView.Immediate)
        pages.push(subPage, { section: section })
    }

    function goBack() {
        if (pages.depth > 1)
            pages.pop()
        else
            Router.pop()
    }

    // The keys reach the screen from the moment it shows, wherever the focus was before.
    focus: true
    StackView.onActivated: forceActiveFocus()
    // One step back per press: a held Escape (say, the one that left the player) goes no further.
    Keys.onEscapePressed: event => {
        if (!event.isAutoRepeat)
            goBack()
    }

    StackView {
        id: pages
        anchors.fill: parent
        initialItem: sectionList
    }

    Component {
        id: sectionList
        Flickable {
            contentHeight: list.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: list
                x: Math.max(16, (parent.width - width) / 2)
                y: 8
                width: Math.min(720, screen.width - 32)
                spacing: 0
                Repeater {
                    model: screen.sections.ids
                    ColumnLayout {
                        required property string modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 0
                        AppDivider { Layout.fillWidth: true; visible: index > 0; Layout.leftMargin: 52 }
                        SettingsRow {
                            objectName: "section_" + modelData
                            Layout.fillWidth: true
                            iconName: screen.sections.iconOf(modelData)
                            iconColor: Theme.accent
                            title: screen.sections.titleOf(modelData)
                            subtitle: screen.sections.subtitleOf(modelData)
                            chevron: true
                            onClicked: screen.openPage(modelData)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: subPage
        SettingsSubPage {}
    }
}
