import QtQuick
import QtQuick.Controls
import Ciravo

// A page's app bar: the page background, the main text colour, a 20 semi-bold title, no elevation.
// An optional back button pops the route.
ToolBar {
    id: bar
    property string title
    property bool showBack: Router.stack.length > 1
    // What the back button does; by default it leaves the route.
    property var backAction: function() { Router.pop() }
    default property alias actions: actionRow.data

    height: 56
    background: Rectangle { color: Theme.background }

    AppToolButton {
        id: back
        visible: bar.showBack
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: Strings.back
        contentItem: Icon { name: "arrow-back"; color: Theme.text; size: 22 }
        onClicked: bar.backAction()
    }
    Text {
        anchors.left: back.visible ? back.right : parent.left
        anchors.leftMargin: back.visible ? 4 : 16
        anchors.right: actionRow.left
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        color: Theme.text
        font: Theme.appBarTitle
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Accessible.ignored: text.length === 0
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
