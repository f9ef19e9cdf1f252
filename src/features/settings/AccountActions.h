#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class TokenStorage;
class AuthService;
class FirebaseSyncService;

// The account actions of the settings screen, each in its fixed order: signing out, deleting the
// account, and clearing the host accounts and the library of this device. The questions before
// them and the snack bars after them are the screen's (SettingsActions.qml).
class AccountActions : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    struct Dependencies {
        TokenStorage *tokens = nullptr;
        AuthService *auth = nullptr;
        FirebaseSyncService *sync = nullptr;
        // Forgets the host sessions held in memory.
        std::function<void()> clearVipSessions;
        // Makes the stored and suggested Fshare and PikPak accounts be read again.
        std::function<void()> invalidateVipAccounts;
        // Empties the library and the watch history of this device.
        std::function<void()> clearLibrary;
    };

    explicit AccountActions(Dependencies dependencies, QObject *parent = nullptr);

    bool busy() const { return m_busy; }

    // Removes the session, forgets the cloud sign-in and clears this device's data; signedOut(), with
    // `secretKept` true when the secure store refused to delete the session (it is no longer used
    // and is deleted at the next chance, but the user is told).
    Q_INVOKABLE void signOut();
    // Deletes the account and then clears as signing out does: accountDeleted(), or
    // deleteFailed(reason) when the deletion itself failed.
    Q_INVOKABLE void deleteAccount();
    // Drops the Fshare and PikPak accounts (stored and suggested) and their sessions, then empties
    // the library. WebDAV stays. dataCleared() when done.
    Q_INVOKABLE void clearVipAndLibraryData();

    QCoro::Task<> signOutTask();
    QCoro::Task<> deleteAccountTask();
    QCoro::Task<> clearVipAndLibraryDataTask();

Q_SIGNALS:
    void busyChanged();
    void signedOut(bool secretKept);
    void accountDeleted();
    void deleteFailed(const QString &reason);
    void dataCleared();

private:
    void setBusy(bool busy);

    Dependencies m_deps;
    QPointer<TokenStorage> m_tokens;
    bool m_busy = false;
};
