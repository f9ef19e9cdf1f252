import QtQuick
import QtQuick.Controls
import Ciravo

// The search of the metadata sheet: a name, or the address of a title page; the button (or Enter)
// searches, with a spinner while one runs; the error of the last search under the field.
Column {
    id: section
    property var search: null
    function clear() { field.text = "" }
    function run() { if (section.search) section.search.search(field.text) }

    padding: 20
    spacing: 8

    Label {
        text: Strings.metadataSearchLabel
        color: Theme.textSecondary
        font: Theme.bodyBold
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Row {
        width: section.width - 40
        spacing: 8
        AppTextField {
            id: field
            objectName: "metadataSearchField"
            width: parent.width - searchButton.width - 8
            placeholderText: section.search ? section.search.hint : ""
            onAccepted: section.run()
        }
        BusyAccentButton {
            id: searchButton
            objectName: "metadataSearchButton"
            anchors.verticalCenter: parent.verticalCenter
            text: Strings.metadataSearchButton
            busy: section.search ? section.search.searching : false
            enabled: !busy
            onClicked: section.run()
        }
    }
    Label {
        objectName: "metadataSearchError"
        visible: text.length > 0
        width: section.width - 40
        text: section.search ? section.search.error : ""
        color: Theme.error
        font: Theme.bodySmall
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
