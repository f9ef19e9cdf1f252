import QtQuick
import Ciravo

// The account actions of the settings screen with their questions and their snack bars:
// SettingsActions.confirmAndSignOut(item, onDone), confirmAndDeleteAccount(item, onDone),
// confirmAndClearCache(item) and clearVipAndLibraryData(). `item` is any item of the screen; when
// it is gone by the time the user answers, nothing happens.
QtObject {
    id: actions
    readonly property color errorColor: Theme.destructive

    property Component confirmDialog: Component { ConfirmDialog {} }
    property Component clearCacheDialog: Component { ClearCacheConfirmDialog {} }

    function alive(item) {
        try {
            return item !== null && item !== undefined && item.parent !== undefined && item.parent !== null
        } catch (e) {
            return false
        }
    }

    function ask(context, properties, onAnswer) {
        const root = SnackBars.windowRoot(context)
        const dialog = confirmDialog.createObject(root, properties)
        dialog.answered.connect(onAnswer)
        dialog.open()
        return dialog
    }

    function confirmAndSignOut(context, onDone) {
        ask(context, {
            title: Strings.signOutTitle,
            message: Strings.signOutConfirm,
            cancelText: Strings.cancel,
            confirmText: Strings.signOut,
            destructive: true
        }, function(yes) {
            if (!yes || !alive(context))
                return
            const root = SnackBars.windowRoot(context)
            const finished = function(secretKept) {
                AccountActions.signedOut.disconnect(finished)
                if (alive(context)) {
                    if (secretKept)
                        SnackBars.show(root, Strings.signedOutSecretKept, 6000)
                    else
                        SnackBars.show(root, Strings.signedOut, 2000)
                }
                if (onDone)
                    onDone()
            }
            AccountActions.signedOut.connect(finished)
            AccountActions.signOut()
        })
    }

    function confirmAndDeleteAccount(context, onDone) {
        ask(context, {
            title: Strings.deleteAccountTitle,
            message: Strings.deleteAccountConfirm,
            cancelText: Strings.cancel,
            confirmText: Strings.deleteAccount,
            destructive: true
        }, function(yes) {
            if (!yes || !alive(context))
                return
            const root = SnackBars.windowRoot(context)
            SnackBars.show(root, Strings.deletingAccount, 10000)
            let deleted, failed
            const disconnect = function() {
                AccountActions.accountDeleted.disconnect(deleted)
                AccountActions.deleteFailed.disconnect(failed)
            }
            deleted = function() {
                disconnect()
                if (alive(context)) {
                    SnackBars.hideCurrent()
                    SnackBars.show(root, Strings.signedOut, 2000)
                }
                if (onDone)
                    onDone()
            }
            failed = function(reason) {
                disconnect()
                if (alive(context)) {
                    SnackBars.hideCurrent()
                    SnackBars.show(root, Strings.deleteAccountError.replace("{error}", reason), 3000)
                }
                if (onDone)
                    onDone()
            }
            AccountActions.accountDeleted.connect(deleted)
            AccountActions.deleteFailed.connect(failed)
            AccountActions.deleteAccount()
        })
    }

    // Clears the library and watch history of this device once the user confirms.
    function confirmAndClearCache(context) {
        const root = SnackBars.windowRoot(context)
        const dialog = clearCacheDialog.createObject(root)
        dialog.finished.connect(function(yes) {
            if (!yes || !alive(context))
                return
            HomeNotifier.clearCache()
            SnackBars.show(root, Strings.cacheCleared, 2000)
        })
        dialog.open()
    }

    function clearVipAndLibraryData() {
        AccountActions.clearVipAndLibraryData()
    }
}
