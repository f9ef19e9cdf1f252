import QtQuick
import QtQuick.Controls
import Ciravo

// A small upper-case header between groups of rows.
Label {
    color: Theme.textMuted
    font: Theme.label
    topPadding: 12
    bottomPadding: 4
    leftPadding: 4
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
