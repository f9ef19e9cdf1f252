import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The downloads page: the offline copies kept on this device.
ColumnLayout {
    spacing: 12
    Label {
        Layout.fillWidth: true
        text: Strings.noDownloads
        color: Theme.textSecondary
        font: Theme.body
        horizontalAlignment: Text.AlignHCenter
    }
}
