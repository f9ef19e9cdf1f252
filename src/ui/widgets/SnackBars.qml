pragma Singleton
import QtQuick

// Shows snack bars: SnackBars.show(anyItemOfTheWindow, text, milliseconds). A new one replaces the
// one showing. (Singletons of this module import nothing of it: the loader would see a cycle.)
QtObject {
    id: host
    property var current: null
    readonly property string currentText: current ? current.text : ""

    property Component snackComponent: Qt.createComponent("qrc:/qt/qml/Ciravo/ui/widgets/SnackBar.qml")

    // The topmost item of the window holding `context` (an item or a popup).
    function windowRoot(context) {
        let item = context
        while (item && item.parent)
            item = item.parent
        return item
    }

    // `isError` draws it red (a failure the user asked about).
    function show(context, text, duration, isError) {
        hideCurrent()
        const root = windowRoot(context)
        if (!root)
            return null
        const snack = snackComponent.createObject(root, { text: text, duration: duration || 2000, isError: !!isError })
        current = snack
        snack.closed.connect(function() { if (host.current === snack) host.current = null })
        snack.open()
        return snack
    }

    function hideCurrent() {
        if (current) {
            const snack = current
            current = null
            snack.close()
        }
    }
}
