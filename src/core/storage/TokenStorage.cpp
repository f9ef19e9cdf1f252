/*
 * Keeps sign-in tokens and host credentials in the secure store, with the preferences store as the
 * fallback when it fails. Single secrets go through writeSecret and readSecret, each falling back
 * on its own; host accounts go through saveVerified and readVerified, which keep all values of an
 * account in one store and record which by a flag. A list of pending deletes, itself in the
 * preferences, hides secure entries that are out of date. Each method is a coroutine that may
 * outlive this object or the preferences, so both are checked again after a wait before they are
 * used.
 */
#include "core/storage/TokenStorage.h"

#include "core/hosts/SourceHosts.h"
#include "core/storage/PreferencesStore.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTokenStorage, "ciravo.tokenstorage")

namespace {

namespace Key {
// The session token has a separate key for its fallback copy, while the refresh token uses one key
// in both stores. The login origin is kept in the preferences only.
const QString jwtToken = QStringLiteral("ciravo_jwt_token");
const QString jwtFallback = QStringLiteral("ciravo_jwt_fallback");
const QString refreshToken = QStringLiteral("ciravo_refresh_token");
const QString loginOrigin = QStringLiteral("ciravo_login_origin");
// Secure-store keys whose delete failed: they count as absent until a later delete goes through.
const QString pendingDeletes = QStringLiteral("secure_store_pending_deletes");
} // namespace Key

// The secure-store keys of a host session come from its row of the host table.
QString fshareSessionKey(int index)
{
    // Index 0 is the token and index 1 the session id; saveFshareSession and getFshareSession must
    // agree on this.
    return SourceHosts::of(SourceHost::fshare).sessionKeys.at(index);
}

QString pikpakSessionKey()
{
    return SourceHosts::of(SourceHost::pikpak).sessionKeys.at(0);
}

// Treats an empty string like no value. Code that must tell the two apart tests the optional
// itself, as readAllSecrets does.
bool present(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// Secure-store keys whose value is no longer to be read (a delete the store refused, or a newer
// value that went to the preferences store instead): they read as absent, and the delete is tried
// again at each read until it goes through.
void markPendingDelete(PreferencesStore *prefs, const QString &key)
{
    if (!prefs)
        return;
    QStringList pending = prefs->getStringList(Key::pendingDeletes).value_or(QStringList());
    // A key is listed once, and marking it again causes no write of the preferences.
    if (pending.contains(key))
        return;
    pending.append(key);
    prefs->setStringList(Key::pendingDeletes, pending);
}

void forgetPendingDelete(PreferencesStore *prefs, const QString &key)
{
    if (!prefs)
        return;
    QStringList pending = prefs->getStringList(Key::pendingDeletes).value_or(QStringList());
    if (pending.removeAll(key) == 0)
        return;
    // The last mark takes the whole entry with it, so no empty list stays behind in the
    // preferences.
    if (pending.isEmpty())
        prefs->remove(Key::pendingDeletes);
    else
        prefs->setStringList(Key::pendingDeletes, pending);
}

// Deletes a secure entry; when the store refuses, the key is marked (a sign-out must end the
// session even then). False when the entry is still there.
QCoro::Task<bool> removeSecure(SecureStore secure, QPointer<PreferencesStore> prefs, QString key)
{
    // The store and the key are the coroutine's own copies, so the delete can finish after the
    // TokenStorage is gone. An empty status also covers an entry that did not exist, which clears
    // its mark too.
    const SecureStore::Status status = co_await secure.remove(key);
    if (status.isEmpty()) {
        forgetPendingDelete(prefs, key);
        co_return true;
    }
    qCWarning(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Secure store delete failed for" << key << ":" << status;
    markPendingDelete(prefs, key);
    co_return false;
}

// A secure read that answers absent for a marked key (and tries its delete once more).
QCoro::Task<SecureStore::Read> readSecure(SecureStore secure, QPointer<PreferencesStore> prefs, QString key)
{
    if (prefs && prefs->getStringList(Key::pendingDeletes).value_or(QStringList()).contains(key)) {
        // The result does not matter here: the key reads as absent either way. If the delete goes
        // through, the mark is dropped and the next read asks the secure store again; if not, the
        // mark stays.
        co_await removeSecure(secure, prefs, key);
        co_return SecureStore::Read{};
    }
    co_return co_await secure.read(key);
}

} // namespace

// The preferences are not owned here and may be null or go away first; methods then answer nothing
// or skip their preferences part.
TokenStorage::TokenStorage(QString secureService, PreferencesStore *preferences, QObject *parent)
    : QObject(parent)
    , m_secure(std::move(secureService))
    , m_prefs(preferences)
{
}

// ---- generic secret handling ----

QCoro::Task<> TokenStorage::writeSecret(QString key, QString value)
{
    QPointer<TokenStorage> self(this);
    const SecureStore::Status status = co_await m_secure.write(key, value);
    if (!self || !m_prefs)
        co_return;
    if (status.isEmpty()) {
        // The secure entry is now the current one, so the fallback copy goes, and so does the
        // mark. A mark left in place would make the next readSecret delete the value just written.
        m_prefs->remove(key);
        forgetPendingDelete(m_prefs, key);
        co_return;
    }
    // The value of the preferences store is the one to read now, not what the secure store may
    // still hold from before.
    markPendingDelete(m_prefs, key);
    qCWarning(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Secure store write failed for" << key
                                        << "- using the preferences store:" << status;
    m_prefs->setString(key, value);
}

// Asks the secure store first and the preferences under the same key when that read fails, finds
// nothing or is hidden by a pending delete. With emptyIsAbsent, an empty secure value also leads
// to the fallback, and an empty fallback counts as none; without it, an empty string is a valid
// answer from either store.
QCoro::Task<std::optional<QString>> TokenStorage::readSecret(QString key, bool emptyIsAbsent)
{
    QPointer<TokenStorage> self(this);
    const SecureStore::Read read = co_await readSecure(m_secure, m_prefs, key);
    if (!self || !m_prefs)
        co_return std::nullopt;
    if (read.failed())
        qCDebug(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Keychain read failed:" << read.error;
    else if (read.value && !(emptyIsAbsent && read.value->isEmpty()))
        co_return read.value;
    std::optional<QString> fallback = m_prefs->getString(key);
    if (emptyIsAbsent && !present(fallback))
        co_return std::nullopt;
    co_return fallback;
}

// All or nothing: one missing value gives no list at all, so positions in the result always match
// those in the keys. Empty strings are accepted as values, and each value may come from either
// store.
QCoro::Task<std::optional<QStringList>> TokenStorage::readAllSecrets(QStringList keys)
{
    QPointer<TokenStorage> self(this);
    QStringList values;
    for (const QString &key : keys) {
        const std::optional<QString> value = co_await readSecret(key, false);
        if (!self || !value)
            co_return std::nullopt;
        values.append(*value);
    }
    co_return values;
}

QCoro::Task<> TokenStorage::deleteSecrets(QStringList keys)
{
    QPointer<TokenStorage> self(this);
    for (const QString &key : keys) {
        // The result can be ignored because removeSecure marks a key whose delete was refused, and
        // readSecure then hides it.
        co_await removeSecure(m_secure, m_prefs, key);
        if (!self)
            co_return;
    }
    if (!m_prefs)
        co_return;
    // The fallback copies must go as well, or readSecret would find the secret there after the
    // secure entry is deleted.
    for (const QString &key : keys)
        m_prefs->remove(key);
}

// Writes every entry to the secure store, then reads each back and compares. Only when all match
// does the flag become true and the preferences copies go; a single failure puts every value in
// the preferences and sets the flag to false. With two entries of which the second fails to write,
// both are kept in the preferences, so an account is never split between the stores.
QCoro::Task<> TokenStorage::saveVerified(QList<Entry> entries, QString flagKey)
{
    QPointer<TokenStorage> self(this);
    bool verified = true;
    for (const Entry &entry : entries) {
        const SecureStore::Status status = co_await m_secure.write(entry.key, entry.value);
        if (!self)
            co_return;
        if (!status.isEmpty()) {
            qCWarning(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Secure store write failed for"
                                                << entry.key << ":" << status;
            verified = false;
        }
    }
    // Read-back starts only after every write succeeded, as one failure already settles where the
    // values go.
    if (verified) {
        for (const Entry &entry : entries) {
            // Read directly and not through readSecure: a mark from an earlier failure is still in
            // place, and readSecure would delete the entry just written. An entry that reads as
            // none also differs from the expected value.
            const SecureStore::Read read = co_await m_secure.read(entry.key);
            if (!self)
                co_return;
            if (read.failed() || read.value != entry.value) {
                qCWarning(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Secure store read-back differs for"
                                                    << entry.key << read.error;
                verified = false;
                break;
            }
        }
    }
    if (!m_prefs)
        co_return;
    // Marks are dropped in both outcomes. After success the entries are current; after failure the
    // false flag keeps readVerified away from the secure store, so no mark is needed to hide them.
    for (const Entry &entry : entries)
        forgetPendingDelete(m_prefs, entry.key);
    if (verified) {
        // The flag is set before the fallback copies are removed, so whoever reacts to a change in
        // between is already sent to the secure store.
        m_prefs->setBool(flagKey, true);
        for (const Entry &entry : entries)
            m_prefs->remove(entry.key);
        co_return;
    }
    qCWarning(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Secure store unusable for" << flagKey
                                        << "- keeping the values in the preferences store";
    for (const Entry &entry : entries)
        m_prefs->setString(entry.key, entry.value);
    m_prefs->setBool(flagKey, false);
}

// Reads the secure store only when the flag is true; a missing flag counts as false. If any secure
// value is absent, empty or unreadable, the answer comes from the preferences instead, and only if
// every key has a non-empty value there.
QCoro::Task<std::optional<QStringList>> TokenStorage::readVerified(QStringList keys, QString flagKey)
{
    QPointer<TokenStorage> self(this);
    if (!m_prefs)
        co_return std::nullopt;
    if (m_prefs->getBool(flagKey).value_or(false)) {
        QStringList values;
        for (const QString &key : keys) {
            const SecureStore::Read read = co_await readSecure(m_secure, m_prefs, key);
            if (!self || !m_prefs)
                co_return std::nullopt;
            if (read.failed())
                qCDebug(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Keychain read failed:" << read.error;
            if (!present(read.value))
                break;
            values.append(*read.value);
        }
        // The loop stops at the first gap, so a short list means an incomplete account: two keys
        // with the second missing give one value, and 1 differs from 2.
        if (values.size() == keys.size())
            co_return values;
    }
    // Starts from an empty list, so values of the two stores are never mixed in one answer.
    QStringList values;
    for (const QString &key : keys) {
        const std::optional<QString> value = m_prefs->getString(key);
        if (!present(value))
            co_return std::nullopt;
        values.append(*value);
    }
    co_return values;
}

// ---- session ----

QCoro::Task<> TokenStorage::saveToken(QString token)
{
    QPointer<TokenStorage> self(this);
    const SecureStore::Status status = co_await m_secure.write(Key::jwtToken, token);
    if (!self || !m_prefs)
        co_return;
    if (status.isEmpty()) {
        // Without this the next getToken would take the new token for an outdated one, delete it
        // and answer from the fallback key.
        forgetPendingDelete(m_prefs, Key::jwtToken);
        qCDebug(lcTokenStorage) << "[TokenStorage] ✅ Keychain write OK";
        // A copy left in the preferences store by an earlier failed write is no longer needed.
        m_prefs->remove(Key::jwtFallback);
        co_return;
    }
    qCWarning(lcTokenStorage).noquote()
        << "[TokenStorage] ⚠️ Secure store write failed, using the preferences store:" << status;
    markPendingDelete(m_prefs, Key::jwtToken); // an older token there must not win over this one
    m_prefs->setString(Key::jwtFallback, token);
}

// Prefers the secure token and takes the fallback copy when that read fails, gives none or gives
// an empty string. After a failed save the old secure token is marked, so the newer fallback copy
// is the one returned.
QCoro::Task<std::optional<QString>> TokenStorage::getToken()
{
    QPointer<TokenStorage> self(this);
    const SecureStore::Read read = co_await readSecure(m_secure, m_prefs, Key::jwtToken);
    if (!self || !m_prefs)
        co_return std::nullopt;
    if (read.failed())
        qCDebug(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Keychain read failed:" << read.error;
    std::optional<QString> token = read.value;
    if (!present(token))
        token = m_prefs->getString(Key::jwtFallback);
    if (!present(token))
        co_return std::nullopt;
    co_return token;
}

// True only when both secure entries are gone. Even when it is false the sign-out holds if the
// preferences are there: the fallback copies are removed and a refused entry is marked, so later
// reads find neither token.
QCoro::Task<bool> TokenStorage::deleteToken()
{
    QPointer<TokenStorage> self(this);
    const bool tokenRemoved = co_await removeSecure(m_secure, m_prefs, Key::jwtToken);
    if (!self || !m_prefs)
        co_return false;
    m_prefs->remove(Key::jwtFallback);
    m_prefs->remove(Key::loginOrigin);
    const bool refreshRemoved = co_await deleteRefreshToken();
    co_return tokenRemoved && refreshRemoved;
}

QCoro::Task<> TokenStorage::saveRefreshToken(QString token)
{
    // An empty token is ignored, which leaves an earlier stored one as it was.
    if (token.isEmpty())
        co_return;
    co_await writeSecret(Key::refreshToken, token);
}

QCoro::Task<std::optional<QString>> TokenStorage::getRefreshToken()
{
    co_return co_await readSecret(Key::refreshToken, true);
}

QCoro::Task<bool> TokenStorage::deleteRefreshToken()
{
    QPointer<TokenStorage> self(this);
    const bool removed = co_await removeSecure(m_secure, m_prefs, Key::refreshToken);
    // Nothing of this object is touched once it is gone, but the result of the secure delete is
    // still returned.
    if (self && m_prefs)
        m_prefs->remove(Key::refreshToken);
    co_return removed;
}

QCoro::Task<> TokenStorage::saveLoginOrigin(QString origin)
{
    if (m_prefs)
        m_prefs->setString(Key::loginOrigin, origin);
    // Nothing is awaited here; the co_return is what makes this a coroutine, as its return type
    // requires.
    co_return;
}

QCoro::Task<std::optional<QString>> TokenStorage::getLoginOrigin()
{
    co_return m_prefs ? m_prefs->getString(Key::loginOrigin) : std::nullopt;
}

// ---- host accounts ----

QCoro::Task<> TokenStorage::saveAccount(SourceHost host, QStringList values)
{
    const SourceHosts::Row &row = SourceHosts::of(host);
    // Values are paired with the keys of the host's row by position, so callers must pass them in
    // that order. The assertion acts in debug builds only; otherwise the loop stops at the shorter
    // of the two lists.
    Q_ASSERT(values.size() == row.credentialKeys.size());
    QList<Entry> entries;
    for (qsizetype i = 0; i < row.credentialKeys.size() && i < values.size(); ++i)
        entries.append({row.credentialKeys.at(i), values.at(i)});
    co_await saveVerified(entries, row.credentialCheckKey);
}

QCoro::Task<std::optional<QStringList>> TokenStorage::getAccount(SourceHost host)
{
    const SourceHosts::Row &row = SourceHosts::of(host);
    if (!row.hasAccount())
        co_return std::nullopt;
    co_return co_await readVerified(row.credentialKeys, row.credentialCheckKey);
}

QCoro::Task<> TokenStorage::deleteAccount(SourceHost host)
{
    QPointer<TokenStorage> self(this);
    const SourceHosts::Row &row = SourceHosts::of(host);
    co_await deleteSecrets(row.credentialKeys);
    if (!self || !m_prefs)
        co_return;
    // A missing flag reads as false, so no later read expects this account in the secure store.
    m_prefs->remove(row.credentialCheckKey);
    // The session belongs to the account, so it must not remain usable after the credentials are
    // deleted.
    co_await deleteSession(host);
}

QCoro::Task<> TokenStorage::deleteSession(SourceHost host)
{
    const QStringList keys = SourceHosts::of(host).sessionKeys;
    // A host without session keys has nothing to delete.
    if (!keys.isEmpty())
        co_await deleteSecrets(keys);
}

QCoro::Task<> TokenStorage::saveSuggestedAccount(SourceHost host, QStringList values)
{
    QPointer<TokenStorage> self(this);
    const QStringList keys = SourceHosts::of(host).suggestionKeys;
    Q_ASSERT(values.size() == keys.size());
    // self is part of the loop condition because each write is a wait in which this object may be
    // destroyed. Unlike an account, a suggestion is written value by value with no flag, so its
    // parts may end up in different stores; readAllSecrets looks in both for each key.
    for (qsizetype i = 0; i < keys.size() && i < values.size() && self; ++i)
        co_await writeSecret(keys.at(i), values.at(i));
}

QCoro::Task<std::optional<QStringList>> TokenStorage::getSuggestedAccount(SourceHost host)
{
    const QStringList keys = SourceHosts::of(host).suggestionKeys;
    // Without this check a host that has no suggestion keys would give an empty list, which looks
    // like a found account.
    if (keys.isEmpty())
        co_return std::nullopt;
    co_return co_await readAllSecrets(keys);
}

QCoro::Task<> TokenStorage::deleteSuggestedAccount(SourceHost host)
{
    co_await deleteSecrets(SourceHosts::of(host).suggestionKeys);
}

QCoro::Task<> TokenStorage::saveFshareCredentials(QString email, QString password)
{
    // The order must match the credential keys of the host's row, as saveAccount pairs them by
    // position.
    const QStringList values{email, password};
    co_await saveAccount(SourceHost::fshare, values);
}

QCoro::Task<> TokenStorage::savePikPakCredentials(QString email, QString password)
{
    const QStringList values{email, password};
    co_await saveAccount(SourceHost::pikpak, values);
}

QCoro::Task<> TokenStorage::saveWebDavCredentials(QString serverUrl, QString username, QString password)
{
    // Three values here, with the server address first; getWebDavCredentials gets them back in the
    // same order.
    const QStringList values{serverUrl, username, password};
    co_await saveAccount(SourceHost::webdav, values);
}

QCoro::Task<std::optional<EmailCredentials>> TokenStorage::getFshareCredentials()
{
    co_return EmailCredentials::fromValues(co_await getAccount(SourceHost::fshare));
}

QCoro::Task<std::optional<EmailCredentials>> TokenStorage::getPikPakCredentials()
{
    co_return EmailCredentials::fromValues(co_await getAccount(SourceHost::pikpak));
}

QCoro::Task<std::optional<WebDavCredentials>> TokenStorage::getWebDavCredentials()
{
    co_return WebDavCredentials::fromValues(co_await getAccount(SourceHost::webdav));
}

QCoro::Task<> TokenStorage::deleteFshareCredentials()
{
    co_await deleteAccount(SourceHost::fshare);
}

QCoro::Task<> TokenStorage::deletePikPakCredentials()
{
    co_await deleteAccount(SourceHost::pikpak);
}

QCoro::Task<> TokenStorage::deleteWebDavCredentials()
{
    co_await deleteAccount(SourceHost::webdav);
}

// ---- host sessions ----

QCoro::Task<> TokenStorage::saveFshareSession(QString token, QString sessionId)
{
    QPointer<TokenStorage> self(this);
    co_await writeSecret(fshareSessionKey(0), token);
    // The second write is a new call on this object, so it must still exist after the first one.
    if (self)
        co_await writeSecret(fshareSessionKey(1), sessionId);
}

// A session needs both parts: a missing or empty token or session id gives nothing. The token is
// read first, and without it the second read is skipped.
QCoro::Task<std::optional<FshareSession>> TokenStorage::getFshareSession()
{
    QPointer<TokenStorage> self(this);
    const std::optional<QString> token = co_await readSecret(fshareSessionKey(0), true);
    if (!self || !token)
        co_return std::nullopt;
    const std::optional<QString> sessionId = co_await readSecret(fshareSessionKey(1), true);
    if (!sessionId)
        co_return std::nullopt;
    // The session id comes first in the struct, the reverse of the order of the stored keys.
    co_return FshareSession{*sessionId, *token};
}

QCoro::Task<> TokenStorage::deleteFshareSession()
{
    co_await deleteSession(SourceHost::fshare);
}

QCoro::Task<> TokenStorage::savePikPakSession(QString accessToken)
{
    co_await writeSecret(pikpakSessionKey(), accessToken);
}

QCoro::Task<std::optional<QString>> TokenStorage::getPikPakSession()
{
    // An empty access token counts as no session, in the secure store and in the fallback alike.
    co_return co_await readSecret(pikpakSessionKey(), true);
}

QCoro::Task<> TokenStorage::deletePikPakSession()
{
    // Only the session goes and the credentials stay, unlike deleteAccount, which removes both.
    co_await deleteSession(SourceHost::pikpak);
}

// ---- suggested host accounts ----

QCoro::Task<> TokenStorage::saveSuggestedFshareCredentials(QString email, QString password)
{
    // In the order of the host's suggestion keys, which are separate from its credential keys;
    // saving a suggestion leaves the account's own lookup by credential keys alone.
    const QStringList values{email, password};
    co_await saveSuggestedAccount(SourceHost::fshare, values);
}

QCoro::Task<std::optional<EmailCredentials>> TokenStorage::getSuggestedFshareCredentials()
{
    co_return EmailCredentials::fromValues(co_await getSuggestedAccount(SourceHost::fshare));
}

QCoro::Task<> TokenStorage::deleteSuggestedFshareCredentials()
{
    co_await deleteSuggestedAccount(SourceHost::fshare);
}

QCoro::Task<> TokenStorage::saveSuggestedPikPakCredentials(QString email, QString password)
{
    const QStringList values{email, password};
    co_await saveSuggestedAccount(SourceHost::pikpak, values);
}

QCoro::Task<std::optional<EmailCredentials>> TokenStorage::getSuggestedPikPakCredentials()
{
    co_return EmailCredentials::fromValues(co_await getSuggestedAccount(SourceHost::pikpak));
}

QCoro::Task<> TokenStorage::deleteSuggestedPikPakCredentials()
{
    co_await deleteSuggestedAccount(SourceHost::pikpak);
}

QCoro::Task<> TokenStorage::saveSuggestedWebDavCredentials(QString serverUrl, QString username, QString password)
{
    // The same order as for the account itself, since both are turned into WebDavCredentials by
    // one conversion.
    const QStringList values{serverUrl, username, password};
    co_await saveSuggestedAccount(SourceHost::webdav, values);
}

QCoro::Task<std::optional<WebDavCredentials>> TokenStorage::getSuggestedWebDavCredentials()
{
    co_return WebDavCredentials::fromValues(co_await getSuggestedAccount(SourceHost::webdav));
}

QCoro::Task<> TokenStorage::deleteSuggestedWebDavCredentials()
{
    // Goes through deleteSecrets, so a refused secure delete is marked and the suggestion still
    // reads as absent.
    co_await deleteSuggestedAccount(SourceHost::webdav);
}
