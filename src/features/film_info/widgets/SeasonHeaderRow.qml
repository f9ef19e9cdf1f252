import QtQuick
import QtQuick.Controls
import Ciravo

// The row that opens a season in the list of all seasons.
Item {
    property int season: 1
    height: 44
    Label {
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        text: Strings.season + " " + parent.season
        color: Theme.accent
        font: Theme.bodyBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
