import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The login-history page: the newest sign-ins of the account, this device's marked.
ColumnLayout {
    id: section
    spacing: 10

    Component.onCompleted: LoginHistory.load()

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: LoginHistory.loading
        running: visible
        Accessible.ignored: true
    }
    Label {
        objectName: "loginHistoryError"
        Layout.fillWidth: true
        visible: !LoginHistory.loading && LoginHistory.sessions.length === 0
        text: Strings.connectionError
        color: Theme.textSecondary
        font: Theme.body
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Repeater {
        model: LoginHistory.loading ? [] : LoginHistory.sessions
        SettingsCard {
            id: card
            required property var modelData
            Layout.fillWidth: true
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.platformLabel + (modelData.current ? " · " + Strings.currentSession : "")
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 14
                spacing: 14
                Icon {
                    name: card.modelData.kind
                    color: Theme.accent
                    size: 26
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        spacing: 8
                        Label {
                            text: card.modelData.platformLabel
                            color: Theme.text
                            font: Theme.bodyBold
                        }
                        Rectangle {
                            visible: card.modelData.current
                            radius: 8
                            color: Theme.accentTint
                            implicitWidth: badge.implicitWidth + 14
                            implicitHeight: badge.implicitHeight + 4
                            Label {
                                id: badge
                                anchors.centerIn: parent
                                text: Strings.currentSession
                                color: Theme.accent
                                font: Theme.label
                            }
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.modelData.appLabel
                        color: Theme.textSecondary
                        font: Theme.bodySmall
                        elide: Text.ElideRight
                    }
                }
                Label {
                    text: card.modelData.time
                    color: Theme.textSecondary
                    font: Theme.bodySmall
                }
            }
        }
    }
}
