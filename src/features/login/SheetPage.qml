import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// The frame of a sign-in page: the logo, a title, an optional lead text, then the page's controls
// one under the other.
ColumnLayout {
    id: page
    property string title
    property string subtitle
    default property alias content: body.data
    // Gives focus to the page's first field (set by each page).
    property var focusFirst: function() {}
    readonly property LoginErrorTexts errorTexts: LoginErrorTexts {}

    spacing: 0

    AppLogo {
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 20
        logoHeight: 44
    }
    Label {
        objectName: "pageTitle"
        Layout.fillWidth: true
        text: page.title
        color: Theme.text
        font: Qt.font({ family: Theme.fontFamily, pixelSize: 22, weight: Font.Bold })
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: page.subtitle.length > 0
        text: page.subtitle
        color: Theme.textSecondary
        font: Theme.body
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    ColumnLayout {
        id: body
        Layout.fillWidth: true
        Layout.topMargin: 24
        spacing: 14
    }
}
