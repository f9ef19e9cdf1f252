import QtQuick
import QtQuick.Controls
import Ciravo

// The top of the film-info screen: the backdrop (the group's, else the built-in one) darkened
// towards its foot and blended into the page, then the cover card beside the name, the metadata
// button, the facts line, publisher, info badge, genre chips, cast, description and watch button.
Item {
    id: hero
    required property var film
    signal watchRequested()
    signal metadataRequested()

    readonly property real topSpace: Math.max(230, Math.min(380, width * 9 / 16 * 1.1))
    readonly property real coverWidth: Math.min(160, (width - 48) * 0.3)
    readonly property string builtInBackdrop: "qrc:/qt/qml/Ciravo/assets/images/backdrop-hero.jpg"

    implicitHeight: topSpace + Math.max(cover.height, info.implicitHeight) + 24

    Image {
        id: backdrop
        objectName: "heroBackdrop"
        anchors.left: parent.left
        anchors.right: parent.right
        height: hero.topSpace + 80
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: 1280
        source: hero.film.backdropPath.length > 0 && !failed ? cover.addressOf(hero.film.backdropPath) : hero.builtInBackdrop
        property bool failed: false
        onStatusChanged: if (status === Image.Error && source != hero.builtInBackdrop) failed = true
        Connections {
            target: hero.film
            function onGroupChanged() { backdrop.failed = false }
        }
    }
    // Darker towards the foot, to near black, then into the page by the time the text starts, so
    // that the name and facts stand on the page colour in the light theme too.
    Rectangle {
        anchors.fill: backdrop
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.heroShadeTop }
            GradientStop { position: Math.max(0.1, (hero.topSpace - 110) / backdrop.height); color: Theme.heroShadeBottom }
            GradientStop { position: hero.topSpace / backdrop.height; color: Theme.background }
            GradientStop { position: 1.0; color: Theme.background }
        }
    }

    CoverCard {
        id: cover
        x: 24
        y: hero.topSpace
        width: hero.coverWidth
        height: width * 1.5
        source: hero.film.coverPath
    }

    Column {
        id: info
        anchors.left: cover.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: hero.topSpace
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(nameLabel.implicitHeight, metaButton.height)
            Label {
                id: nameLabel
                objectName: "filmName"
                anchors.left: parent.left
                // As wide as the name, the metadata button right after it.
                width: Math.min(implicitWidth, parent.width - metaButton.width - 4)
                text: hero.film.name
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 26
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppToolButton {
                id: metaButton
                objectName: "metadataButton"
                anchors.left: nameLabel.right
                anchors.leftMargin: 4
                anchors.top: parent.top
                enabled: !hero.film.fetchingMetadata
                ToolTip.visible: hovered
                ToolTip.text: Strings.fetchMetadataTip
                ToolTip.delay: 400
                Accessible.role: Accessible.Button
                Accessible.name: Strings.fetchMetadataTip
                contentItem: Item {
                    implicitWidth: 22
                    implicitHeight: 22
                    Icon { anchors.centerIn: parent; visible: !hero.film.fetchingMetadata; name: "sparkle"; color: Theme.accent; size: 22 }
                    BusyIndicator { anchors.centerIn: parent; visible: hero.film.fetchingMetadata; running: visible; width: 22; height: 22 }
                }
                onClicked: hero.metadataRequested()
            }
        }

        Label {
            objectName: "factsLine"
            readonly property var parts: {
                const list = []
                if (hero.film.year > 0)
                    list.push(String(hero.film.year))
                if (hero.film.rating >= 0)
                    list.push(Strings.ratingPrefix + hero.film.rating.toFixed(1))
                if (hero.film.totalEpisodes > 0)
                    list.push(Strings.nEpisodes(hero.film.totalEpisodes))
                return list
            }
            visible: parts.length > 0
            width: parent.width
            text: parts.join(Strings.factsSeparator)
            color: Theme.textSecondary
            font: Theme.bodyBold
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            visible: hero.film.publisher.length > 0
            width: parent.width
            text: hero.film.publisher
            color: Theme.textSecondary
            font: Theme.body
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        InfoBadge {
            visible: hero.film.info.length > 0
            text: hero.film.info
            maxWidth: parent.width
        }
        Flow {
            visible: hero.film.genres.length > 0
            width: parent.width
            spacing: 6
            Repeater {
                model: hero.film.genres
                HeroChip { required property string modelData; text: modelData }
            }
        }
        Label {
            visible: hero.film.cast.length > 0
            width: parent.width
            text: hero.film.cast
            color: Theme.textSecondary
            font: Theme.bodySmall
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            objectName: "filmDescription"
            visible: hero.film.description.length > 0
            width: Math.min(parent.width, 880) // lines a reader can follow on a wide window
            text: hero.film.description
            color: Theme.text
            font: Theme.body
            wrapMode: Text.Wrap
            maximumLineCount: 5
            elide: Text.ElideRight
            lineHeight: 1.15
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        WatchButton {
            objectName: "watchButton"
            visible: hero.film.episodeCount > 0
            resume: hero.film.resumeIndex >= 0
            onActivated: hero.watchRequested()
        }
    }
}
