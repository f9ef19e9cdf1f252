import QtQuick
import Ciravo

// Opens the account dialog of a host ("fshare", "pikpak", "webdav") over the window of `context`;
// `done(changed)` runs when it closes, changed being true when an account was connected or removed.
QtObject {
    id: dialogs

    property Component fshareDialog: Component { FshareLoginDialog {} }
    property Component pikpakDialog: Component { PikPakLoginDialog {} }
    property Component webdavDialog: Component { WebDavLoginDialog {} }

    function modelOf(host) {
        return host === "fshare" ? HostAccounts.fshare
             : host === "pikpak" ? HostAccounts.pikpak
             : host === "webdav" ? HostAccounts.webdav : null
    }

    // The topmost item of the window holding `context`.
    function windowRoot(context) {
        let item = context
        while (item && item.parent)
            item = item.parent
        return item
    }

    function open(context, host, done) {
        const root = windowRoot(context)
        const component = host === "fshare" ? fshareDialog : host === "pikpak" ? pikpakDialog : webdavDialog
        if (!root || !modelOf(host)) {
            if (done)
                done(false)
            return null
        }
        const dialog = component.createObject(root)
        let changed = false
        dialog.answered.connect(function(yes) { changed = yes })
        // The answer may follow the close (an Escape answers no only once the dialog has closed).
        dialog.closed.connect(function() {
            Qt.callLater(function() {
                dialog.destroy()
                if (done)
                    done(changed)
            })
        })
        dialog.open()
        return dialog
    }
}
