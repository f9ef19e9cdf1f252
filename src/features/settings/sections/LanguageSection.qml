import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The language page: Vietnamese or English, switched at once.
ColumnLayout {
    id: section
    spacing: 10

    Repeater {
        model: [
            { code: "vi", nativeName: "Tiếng Việt", otherName: "Vietnamese" },
            { code: "en", nativeName: "English", otherName: "Tiếng Anh" }
        ]
        AppAbstractButton {
            id: option
            required property var modelData
            readonly property bool selected: AppLocale.languageCode === modelData.code
            objectName: "language_" + modelData.code
            Layout.fillWidth: true
            hoverEnabled: true
            checkable: false
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.nativeName
            Accessible.checkable: true
            Accessible.checked: selected
            onClicked: if (!selected) AppLocale.setLocale(modelData.code)
            padding: 16
            background: Rectangle {
                radius: 14
                color: option.hovered ? Theme.hover : Theme.surface
                border.width: option.selected ? 2 : 1
                border.color: option.selected ? Theme.accent : Theme.border
            }
            contentItem: RowLayout {
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: option.modelData.nativeName; color: Theme.text; font: Theme.bodyBold }
                    Label { text: option.modelData.otherName; color: Theme.textSecondary; font: Theme.bodySmall }
                }
                Icon {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    visible: option.selected
                    name: "check"
                    color: Theme.accent
                    size: 22
                }
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
