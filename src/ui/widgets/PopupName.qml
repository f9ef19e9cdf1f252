import QtQuick
import QtQuick.Controls

// Names a popup for screen readers: Qt 6.4 shows a popup (menu, sheet, popover) as a dialog or menu
// without a name, whatever it holds. The name is the popup's title, or what it is.
//   Popup { id: sheet; PopupName { popup: sheet; text: Strings.history } }
QtObject {
    property var popup: null // a Popup, Drawer or Menu
    property string text

    function apply() {
        const item = popup && popup.contentItem ? popup.contentItem.parent : null // the popup's own item
        if (item)
            item.Accessible.name = text
    }
    onTextChanged: apply()
    onPopupChanged: apply()
    Component.onCompleted: apply()
    // Again as it opens: the toolkit names some popups (drawers, menus) when accessibility starts.
    property Connections opening: Connections {
        target: popup
        ignoreUnknownSignals: true
        function onContentItemChanged() { apply() }
        function onAboutToShow() { apply() }
    }
}
