#include "core/storage/TokenStorage.h"

#include "core/storage/PreferencesStore.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTokenStorage, "ciravo.tokenstorage")

namespace {

namespace Key {
const QString jwtToken = QStringLiteral("ciravo_jwt_token");
const QString jwtFallback = QStringLiteral("ciravo_jwt_fallback");
const QString refreshToken = QStringLiteral("ciravo_refresh_token");
const QString loginOrigin = QStringLiteral("ciravo_login_origin");
const QString fshareEmail = QStringLiteral("fshare_vip_email");
const QString fsharePassword = QStringLiteral("fshare_vip_password");
const QString fshareFlag = QStringLiteral("fshare_keychain_ok");
const QString pikpakEmail = QStringLiteral("pikpak_vip_email");
const QString pikpakPassword = QStringLiteral("pikpak_vip_password");
const QString pikpakFlag = QStringLiteral("pikpak_keychain_ok");
const QString webdavServerUrl = QStringLiteral("webdav_server_url");
const QString webdavUsername = QStringLiteral("webdav_username");
const QString webdavPassword = QStringLiteral("webdav_password");
const QString webdavFlag = QStringLiteral("webdav_keychain_ok");
const QString fshareSessionToken = QStringLiteral("fshare_session_token");
const QString fshareSessionId = QStringLiteral("fshare_session_id");
const QString pikpakAccessToken = QStringLiteral("pikpak_access_token");
const QString suggestedFshareEmail = QStringLiteral("fshare_suggested_email");
const QString suggestedFsharePassword = QStringLiteral("fshare_suggested_password");
const QString suggestedPikpakEmail = QStringLiteral("pikpak_suggested_email");
const QString suggestedPikpakPassword = QStringLiteral("pikpak_suggested_password");
const QString suggestedWebdavServerUrl = QStringLiteral("webdav_suggested_server_url");
const QString suggestedWebdavUsername = QStringLiteral("webdav_suggested_username");
const QString suggestedWebdavPassword = QStringLiteral("webdav_suggested_password");

// Values kept and removed together; account triples in the order server address, user name, password.
const QStringList fshareAccount{fshareEmail, fsharePassword};
const QStringList pikpakAccount{pikpakEmail, pikpakPassword};
const QStringList webdavAccount{webdavServerUrl, webdavUsername, webdavPassword};
const QStringList fshareSession{fshareSessionToken, fshareSessionId};
const QStringList pikpakSession{pikpakAccessToken};
const QStringList suggestedFshare{suggestedFshareEmail, suggestedFsharePassword};
const QStringList suggestedPikpak{suggestedPikpakEmail, suggestedPikpakPassword};
const QStringList suggestedWebdav{suggestedWebdavServerUrl, suggestedWebdavUsername, suggestedWebdavPassword};
} // namespace Key

bool present(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

std::optional<EmailCredentials> emailPair(const std::optional<QStringList> &values)
{
    if (!values)
        return std::nullopt;
    return EmailCredentials{values->at(0), values->at(1)};
}

std::optional<WebDavCredentials> webdavTriple(const std::optional<QStringList> &values)
{
    if (!values)
        return std::nullopt;
    return WebDavCredentials{values->at(2), values->at(0), values->at(1)};
}

} // namespace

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
        m_prefs->remove(key);
        co_return;
    }
    qCWarning(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Secure store write failed for" << key
                                        << "- using the preferences store:" << status;
    m_prefs->setString(key, value);
}

QCoro::Task<std::optional<QString>> TokenStorage::readSecret(QString key, bool emptyIsAbsent)
{
    QPointer<TokenStorage> self(this);
    const SecureStore::Read read = co_await m_secure.read(key);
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
        const SecureStore::Status status = co_await m_secure.remove(key);
        if (!self)
            co_return;
        if (!status.isEmpty()) {
            qCWarning(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Secure store delete failed for" << key
                                                << ":" << status;
            break;
        }
    }
    if (!m_prefs)
        co_return;
    for (const QString &key : keys)
        m_prefs->remove(key);
}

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
    if (verified) {
        for (const Entry &entry : entries) {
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
    if (verified) {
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

QCoro::Task<std::optional<QStringList>> TokenStorage::readVerified(QStringList keys, QString flagKey)
{
    QPointer<TokenStorage> self(this);
    if (!m_prefs)
        co_return std::nullopt;
    if (m_prefs->getBool(flagKey).value_or(false)) {
        QStringList values;
        for (const QString &key : keys) {
            const SecureStore::Read read = co_await m_secure.read(key);
            if (!self || !m_prefs)
                co_return std::nullopt;
            if (read.failed())
                qCDebug(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Keychain read failed:" << read.error;
            if (!present(read.value))
                break;
            values.append(*read.value);
        }
        if (values.size() == keys.size())
            co_return values;
    }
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
        qCDebug(lcTokenStorage) << "[TokenStorage] ✅ Keychain write OK";
        // A copy left in the preferences store by an earlier failed write is no longer needed.
        m_prefs->remove(Key::jwtFallback);
        co_return;
    }
    qCWarning(lcTokenStorage).noquote()
        << "[TokenStorage] ⚠️ Secure store write failed, using the preferences store:" << status;
    m_prefs->setString(Key::jwtFallback, token);
}

QCoro::Task<std::optional<QString>> TokenStorage::getToken()
{
    QPointer<TokenStorage> self(this);
    const SecureStore::Read read = co_await m_secure.read(Key::jwtToken);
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

QCoro::Task<> TokenStorage::deleteToken()
{
    QPointer<TokenStorage> self(this);
    const SecureStore::Status status = co_await m_secure.remove(Key::jwtToken);
    if (!self || !m_prefs)
        co_return;
    if (!status.isEmpty())
        qCWarning(lcTokenStorage).noquote() << "[TokenStorage] ⚠️ Secure store delete failed:" << status;
    m_prefs->remove(Key::jwtFallback);
    m_prefs->remove(Key::loginOrigin);
    co_await deleteRefreshToken();
}

QCoro::Task<> TokenStorage::saveRefreshToken(QString token)
{
    if (token.isEmpty())
        co_return;
    co_await writeSecret(Key::refreshToken, token);
}

QCoro::Task<std::optional<QString>> TokenStorage::getRefreshToken()
{
    co_return co_await readSecret(Key::refreshToken, true);
}

QCoro::Task<> TokenStorage::deleteRefreshToken()
{
    QPointer<TokenStorage> self(this);
    co_await m_secure.remove(Key::refreshToken); // a failure here is ignored
    if (self && m_prefs)
        m_prefs->remove(Key::refreshToken);
}

QCoro::Task<> TokenStorage::saveLoginOrigin(QString origin)
{
    if (m_prefs)
        m_prefs->setString(Key::loginOrigin, origin);
    co_return;
}

QCoro::Task<std::optional<QString>> TokenStorage::getLoginOrigin()
{
    co_return m_prefs ? m_prefs->getString(Key::loginOrigin) : std::nullopt;
}

// ---- host accounts ----

QCoro::Task<> TokenStorage::saveFshareCredentials(QString email, QString password)
{
    const QList<Entry> entries{{Key::fshareEmail, email}, {Key::fsharePassword, password}};
    co_await saveVerified(entries, Key::fshareFlag);
}

QCoro::Task<> TokenStorage::savePikPakCredentials(QString email, QString password)
{
    const QList<Entry> entries{{Key::pikpakEmail, email}, {Key::pikpakPassword, password}};
    co_await saveVerified(entries, Key::pikpakFlag);
}

QCoro::Task<> TokenStorage::saveWebDavCredentials(QString serverUrl, QString username, QString password)
{
    const QList<Entry> entries{
        {Key::webdavServerUrl, serverUrl}, {Key::webdavUsername, username}, {Key::webdavPassword, password}};
    co_await saveVerified(entries, Key::webdavFlag);
}

QCoro::Task<std::optional<EmailCredentials>> TokenStorage::getFshareCredentials()
{
    co_return emailPair(co_await readVerified(Key::fshareAccount, Key::fshareFlag));
}

QCoro::Task<std::optional<EmailCredentials>> TokenStorage::getPikPakCredentials()
{
    co_return emailPair(co_await readVerified(Key::pikpakAccount, Key::pikpakFlag));
}

QCoro::Task<std::optional<WebDavCredentials>> TokenStorage::getWebDavCredentials()
{
    co_return webdavTriple(co_await readVerified(Key::webdavAccount, Key::webdavFlag));
}

QCoro::Task<> TokenStorage::deleteFshareCredentials()
{
    QPointer<TokenStorage> self(this);
    co_await deleteSecrets(Key::fshareAccount);
    if (!self || !m_prefs)
        co_return;
    m_prefs->remove(Key::fshareFlag);
    co_await deleteFshareSession();
}

QCoro::Task<> TokenStorage::deletePikPakCredentials()
{
    QPointer<TokenStorage> self(this);
    co_await deleteSecrets(Key::pikpakAccount);
    if (!self || !m_prefs)
        co_return;
    m_prefs->remove(Key::pikpakFlag);
    co_await deletePikPakSession();
}

QCoro::Task<> TokenStorage::deleteWebDavCredentials()
{
    QPointer<TokenStorage> self(this);
    co_await deleteSecrets(Key::webdavAccount);
    if (self && m_prefs)
        m_prefs->remove(Key::webdavFlag);
}

// ---- host sessions ----

QCoro::Task<> TokenStorage::saveFshareSession(QString token, QString sessionId)
{
    QPointer<TokenStorage> self(this);
    co_await writeSecret(Key::fshareSessionToken, token);
    if (self)
        co_await writeSecret(Key::fshareSessionId, sessionId);
}

QCoro::Task<std::optional<FshareSession>> TokenStorage::getFshareSession()
{
    QPointer<TokenStorage> self(this);
    const std::optional<QString> token = co_await readSecret(Key::fshareSessionToken, true);
    if (!self || !token)
        co_return std::nullopt;
    const std::optional<QString> sessionId = co_await readSecret(Key::fshareSessionId, true);
    if (!sessionId)
        co_return std::nullopt;
    co_return FshareSession{*sessionId, *token};
}

QCoro::Task<> TokenStorage::deleteFshareSession()
{
    co_await deleteSecrets(Key::fshareSession);
}

QCoro::Task<> TokenStorage::savePikPakSession(QString accessToken)
{
    co_await writeSecret(Key::pikpakAccessToken, accessToken);
}

QCoro::Task<std::optional<QString>> TokenStorage::getPikPakSession()
{
    co_return co_await readSecret(Key::pikpakAccessToken, true);
}

QCoro::Task<> TokenStorage::deletePikPakSession()
{
    co_await deleteSecrets(Key::pikpakSession);
}

// ---- suggested host accounts ----

QCoro::Task<> TokenStorage::saveSuggestedFshareCredentials(QString email, QString password)
{
    QPointer<TokenStorage> self(this);
    co_await writeSecret(Key::suggestedFshareEmail, email);
    if (self)
        co_await writeSecret(Key::suggestedFsharePassword, password);
}

QCoro::Task<std::optional<EmailCredentials>> TokenStorage::getSuggestedFshareCredentials()
{
    co_return emailPair(co_await readAllSecrets(Key::suggestedFshare));
}

QCoro::Task<> TokenStorage::deleteSuggestedFshareCredentials()
{
    co_await deleteSecrets(Key::suggestedFshare);
}

QCoro::Task<> TokenStorage::saveSuggestedPikPakCredentials(QString email, QString password)
{
    QPointer<TokenStorage> self(this);
    co_await writeSecret(Key::suggestedPikpakEmail, email);
    if (self)
        co_await writeSecret(Key::suggestedPikpakPassword, password);
}

QCoro::Task<std::optional<EmailCredentials>> TokenStorage::getSuggestedPikPakCredentials()
{
    co_return emailPair(co_await readAllSecrets(Key::suggestedPikpak));
}

QCoro::Task<> TokenStorage::deleteSuggestedPikPakCredentials()
{
    co_await deleteSecrets(Key::suggestedPikpak);
}

QCoro::Task<> TokenStorage::saveSuggestedWebDavCredentials(QString serverUrl, QString username, QString password)
{
    QPointer<TokenStorage> self(this);
    co_await writeSecret(Key::suggestedWebdavServerUrl, serverUrl);
    if (self)
        co_await writeSecret(Key::suggestedWebdavUsername, username);
    if (self)
        co_await writeSecret(Key::suggestedWebdavPassword, password);
}

QCoro::Task<std::optional<WebDavCredentials>> TokenStorage::getSuggestedWebDavCredentials()
{
    co_return webdavTriple(co_await readAllSecrets(Key::suggestedWebdav));
}

QCoro::Task<> TokenStorage::deleteSuggestedWebDavCredentials()
{
    co_await deleteSecrets(Key::suggestedWebdav);
}
