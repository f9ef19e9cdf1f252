import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ciravo

// The pages of the routes, one above the other as the router's stack says. Screens lead to each
// other only by path (Router.push / pop / go).
Item {
    id: root

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.text

    StackView {
        id: stack
        objectName: "routeStack"
        anchors.fill: parent
        Component.onCompleted: syncWithRouter()
    }

    // The page of a path and its properties come from the route table (RouteTable.cpp).
    function push(path, operation) {
        const match = Router.resolve(path)
        stack.push(match.page, match.properties, operation)
    }

    property var shownPaths: []

    function syncWithRouter() {
        const paths = Router.stack
        const shown = shownPaths
        if (paths.length === shown.length + 1 && paths.slice(0, shown.length).join("\n") === shown.join("\n")) {
            push(paths[paths.length - 1], shown.length === 0 ? StackView.Immediate : StackView.PushTransition)
        } else if (paths.length === shown.length && paths.length > 0
                   && paths.slice(0, -1).join("\n") === shown.slice(0, -1).join("\n")) {
            // The page on top is replaced (the next file of the player).
            const match = Router.resolve(paths[paths.length - 1])
            stack.replace(match.page, match.properties, StackView.Immediate)
        } else if (paths.length === shown.length - 1 && shown.slice(0, paths.length).join("\n") === paths.join("\n")) {
            stack.pop()
        } else {
            stack.clear()
            for (let i = 0; i < paths.length; ++i)
                push(paths[i], StackView.Immediate)
        }
        shownPaths = paths.slice()
    }

    Connections {
        target: Router
        function onStackChanged() { root.syncWithRouter() }
    }

    // The prompt and account dialog in front of host files, for every page.
    AccountCheckPrompts { anchors.fill: parent }

    Shortcut {
        sequences: [StandardKey.Back, "Alt+Left"]
        onActivated: Router.pop()
    }
}
