import QtQuick
import Ciravo

// The program's logo in the colours of the current theme.
Image {
    property int logoHeight: 40
    source: Theme.dark ? "qrc:/qt/qml/Ciravo/assets/images/logo-dark.svg"
                       : "qrc:/qt/qml/Ciravo/assets/images/logo-light.svg"
    sourceSize.height: logoHeight
    fillMode: Image.PreserveAspectFit
    Accessible.ignored: true
}
