import QtQuick
import QtQuick.Controls
import Ciravo

// The source host of a file as its small icon (assets/images/hosts), named in a tooltip.
Image {
    id: badge
    property string host
    property string label
    width: 20
    height: 20
    sourceSize: Qt.size(40, 40)
    source: host.length > 0 ? "qrc:/qt/qml/Ciravo/assets/images/hosts/" + host + ".svg" : ""
    Accessible.role: Accessible.Graphic
    Accessible.name: label
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: label
    ToolTip.delay: 400
}
