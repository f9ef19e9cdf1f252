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

    // Screens by route; a route whose screen is not built yet shows a placeholder.
    Component { id: placeholderPage; RoutePlaceholder {} }
    Component { id: notFoundPage; NotFoundPage {} }
    Component { id: playerPage; SimplePlayerPage {} }
    Component { id: gatePage; DeviceGate {} }

    function pageFor(path) {
        const match = Router.resolve(path)
        if (match.route === "notFound")
            return { component: notFoundPage, properties: { path: path } }
        if (match.route === "videoPlayer")
            return { component: playerPage, properties: { fileId: match.param } }
        if (match.route === "gate")
            return { component: gatePage, properties: {} }
        return { component: placeholderPage, properties: { route: match.route, routeId: match.param } }
    }

    property var shownPaths: []

    function syncWithRouter() {
        const paths = Router.stack
        const shown = shownPaths
        if (paths.length === shown.length + 1 && paths.slice(0, shown.length).join("\n") === shown.join("\n")) {
            const page = pageFor(paths[paths.length - 1])
            stack.push(page.component, page.properties, shown.length === 0 ? StackView.Immediate : StackView.PushTransition)
        } else if (paths.length === shown.length - 1 && shown.slice(0, paths.length).join("\n") === paths.join("\n")) {
            stack.pop()
        } else {
            stack.clear()
            for (let i = 0; i < paths.length; ++i) {
                const page = pageFor(paths[i])
                stack.push(page.component, page.properties, StackView.Immediate)
            }
        }
        shownPaths = paths.slice()
    }

    Connections {
        target: Router
        function onStackChanged() { root.syncWithRouter() }
    }

    Shortcut {
        sequences: [StandardKey.Back, "Alt+Left"]
        onActivated: Router.pop()
    }
}
