#pragma once

#include "core/models/MediaEnums.h"
#include "core/storage/Credentials.h"
#include "core/storage/SecureStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class PreferencesStore;

// Everything that identifies the user between runs: the session token and its refresh token, the
// login origin, the host accounts, the host sessions and the host accounts suggested by the cloud.
// Secrets live in the secure store; the preferences store holds one only when the secure store
// cannot. Nothing is kept in memory: every read goes to the stores. No operation throws, and none
// goes to the network (renewing the session is SessionRefresh's job).
class TokenStorage : public QObject {
    Q_OBJECT
public:
    TokenStorage(QString secureService, PreferencesStore *preferences, QObject *parent = nullptr);

    // Session
    QCoro::Task<> saveToken(QString token);
    // The stored session token, expired or not (SessionRefresh::currentToken renews it).
    QCoro::Task<std::optional<QString>> getToken();
    // Ends the session. False when the secure store refused to delete a token: it is recorded, reads
    // as absent from now on and is deleted at the next chance.
    QCoro::Task<bool> deleteToken();
    QCoro::Task<> saveRefreshToken(QString token);
    QCoro::Task<std::optional<QString>> getRefreshToken();
    QCoro::Task<bool> deleteRefreshToken(); // false as for deleteToken
    QCoro::Task<> saveLoginOrigin(QString origin);
    QCoro::Task<std::optional<QString>> getLoginOrigin();

    // The account of a host with one (the host table names its keys), its values in the order of
    // the host's account fields. Written and read back to verify the secure store. Deleting it also
    // ends the host's session.
    QCoro::Task<> saveAccount(SourceHost host, QStringList values);
    QCoro::Task<std::optional<QStringList>> getAccount(SourceHost host);
    QCoro::Task<> deleteAccount(SourceHost host);
    // The account of a host found in the cloud document, in the same order.
    QCoro::Task<> saveSuggestedAccount(SourceHost host, QStringList values);
    QCoro::Task<std::optional<QStringList>> getSuggestedAccount(SourceHost host);
    QCoro::Task<> deleteSuggestedAccount(SourceHost host);
    QCoro::Task<> deleteSession(SourceHost host);

    // The same by name. Host accounts, written and read back to verify the secure store.
    QCoro::Task<> saveFshareCredentials(QString email, QString password);
    QCoro::Task<> savePikPakCredentials(QString email, QString password);
    QCoro::Task<> saveWebDavCredentials(QString serverUrl, QString username, QString password);
    QCoro::Task<std::optional<EmailCredentials>> getFshareCredentials();
    QCoro::Task<std::optional<EmailCredentials>> getPikPakCredentials();
    QCoro::Task<std::optional<WebDavCredentials>> getWebDavCredentials();
    QCoro::Task<> deleteFshareCredentials(); // also ends the Fshare session
    QCoro::Task<> deletePikPakCredentials(); // also drops the PikPak access token
    QCoro::Task<> deleteWebDavCredentials();

    // Host sessions
    QCoro::Task<> saveFshareSession(QString token, QString sessionId);
    QCoro::Task<std::optional<FshareSession>> getFshareSession();
    QCoro::Task<> deleteFshareSession();
    QCoro::Task<> savePikPakSession(QString accessToken);
    QCoro::Task<std::optional<QString>> getPikPakSession();
    QCoro::Task<> deletePikPakSession();

    // Host accounts found in the cloud document.
    QCoro::Task<> saveSuggestedFshareCredentials(QString email, QString password);
    QCoro::Task<std::optional<EmailCredentials>> getSuggestedFshareCredentials();
    QCoro::Task<> deleteSuggestedFshareCredentials();
    QCoro::Task<> saveSuggestedPikPakCredentials(QString email, QString password);
    QCoro::Task<std::optional<EmailCredentials>> getSuggestedPikPakCredentials();
    QCoro::Task<> deleteSuggestedPikPakCredentials();
    QCoro::Task<> saveSuggestedWebDavCredentials(QString serverUrl, QString username, QString password);
    QCoro::Task<std::optional<WebDavCredentials>> getSuggestedWebDavCredentials();
    QCoro::Task<> deleteSuggestedWebDavCredentials();

private:
    struct Entry {
        QString key;
        QString value;
    };

    // A secret: secure store, or the preferences store under the same key when the secure write
    // fails. A successful secure write drops an older preferences copy.
    QCoro::Task<> writeSecret(QString key, QString value);
    // Secure value first; the preferences value when it is absent or unreadable (or empty, when
    // `emptyIsAbsent`).
    QCoro::Task<std::optional<QString>> readSecret(QString key, bool emptyIsAbsent);
    // Every value (an empty one counts as present), or none when one is missing.
    QCoro::Task<std::optional<QStringList>> readAllSecrets(QStringList keys);
    // Secure entries first, stopping at the first failure; the preferences copies always go.
    QCoro::Task<> deleteSecrets(QStringList keys);
    // Host accounts: write and read back; the preferences store takes over unless all values match.
    QCoro::Task<> saveVerified(QList<Entry> entries, QString flagKey);
    QCoro::Task<std::optional<QStringList>> readVerified(QStringList keys, QString flagKey);

    SecureStore m_secure;
    QPointer<PreferencesStore> m_prefs;
};
