import QtQuick
import Ciravo

// Opens the account dialog of a host ("fshare", "pikpak", "webdav") over the window of `context`;
// `done(changed)` runs when it closes, changed being true when an account was saved or changed.
QtObject {
    function open(context, host, done) {
        // The host account dialogs are not part of the program yet.
        if (done)
            done(false)
        return null
    }
}
