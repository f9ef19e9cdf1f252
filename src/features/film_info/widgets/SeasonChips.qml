import QtQuick
import QtQuick.Controls
import Ciravo

// "All" and one chip per season; the chosen one is filled. Season 0 stands for all seasons.
Flickable {
    id: chips
    property var seasons: []
    property int selectedSeason: 0
    signal seasonChosen(int season)

    height: visible ? 52 : 0
    contentWidth: row.implicitWidth + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.HorizontalFlick

    Row {
        id: row
        x: 24
        y: (chips.height - height) / 2
        spacing: 8
        SeasonChip {
            text: Strings.all
            selected: chips.selectedSeason === 0
            onClicked: chips.seasonChosen(0)
        }
        Repeater {
            model: chips.seasons
            SeasonChip {
                required property int modelData
                text: Strings.season + " " + modelData
                selected: chips.selectedSeason === modelData
                onClicked: chips.seasonChosen(modelData)
            }
        }
    }
}
