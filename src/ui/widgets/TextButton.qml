import QtQuick
import QtQuick.Controls
import Ciravo

// A button whose label reads as written (the style would set it in capitals); flat, as in a
// dialog's footer, unless told otherwise. Screen readers press it like a click.
AppButton {
    id: control
    flat: true
    font.family: Theme.bodyBold.family
    font.pixelSize: Theme.bodyBold.pixelSize
    font.bold: true
    font.capitalization: Font.MixedCase
    Accessible.role: Accessible.Button
    Accessible.name: control.text
}
