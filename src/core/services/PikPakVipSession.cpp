/*
 * Keeps one PikPak access token and uses it to resolve file links and list folders. The token
 * comes from memory, then from storage, then from a sign-in with the stored credentials. When a
 * request fails, resolve() and listPage() drop the token everywhere and try once more with a new
 * one. Any wait may outlast the session, so _ensureAlive() must follow it before members are used
 * again.
 */
#include "core/services/PikPakVipSession.h"

#include "core/l10n/FixedTexts.h"
#include "core/net/ApiExceptions.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/UrlRedaction.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPikPakSession, "ciravo.resolver.pikpak")

namespace {

const QString kClosed = QStringLiteral("The client was closed");
const QString kFilePrefix = QStringLiteral("pikpak:file:");

QString describe(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

const QString PikPakVipSession::kNotConfigured = FixedTexts::pikpakNotConfigured();

PikPakVipSession::PikPakVipSession(ApiClient *api, TokenStorage *storage, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_storage(storage)
{
}

// Takes the caller's QPointer and tests it first, because the other two tests read members of the
// object it points to.
void PikPakVipSession::_ensureAlive(const QPointer<PikPakVipSession> &self)
{
    if (!self || !self->m_api || !self->m_storage)
        throw ApiException(std::nullopt, kClosed);
}

QCoro::Task<> PikPakVipSession::adopt(QString accessToken)
{
    // Set before the wait, so other calls can use the token while it is still being saved. Without
    // storage it lives in memory only.
    _pikpakAccessToken = accessToken;
    if (m_storage)
        co_await m_storage->savePikPakSession(accessToken);
}

// Memory and storage must both be cleared, or _ensurePikPakAccessToken() would bring the rejected
// token back from storage.
QCoro::Task<> PikPakVipSession::_dropToken()
{
    _pikpakAccessToken.reset();
    if (m_storage)
        co_await m_storage->deletePikPakSession();
}

QCoro::Task<QString> PikPakVipSession::_ensurePikPakAccessToken()
{
    QPointer<PikPakVipSession> self(this);
    _ensureAlive(self);
    if (_pikpakAccessToken) {
        const QString kept = *_pikpakAccessToken; // a copy: this compiler moves from what `co_return` names
        co_return kept;
    }

    const std::optional<QString> stored = co_await m_storage->getPikPakSession();
    _ensureAlive(self);
    if (stored) {
        // A stored token is taken as it is; if the host no longer accepts it, the failed request
        // leads to a new sign-in.
        _pikpakAccessToken = stored;
        const QString restored = *stored;
        co_return restored;
    }

    const std::optional<EmailCredentials> credentials = co_await m_storage->getPikPakCredentials();
    _ensureAlive(self);
    if (!credentials)
        throw ApiException(std::nullopt, kNotConfigured);
    // The refresh token that comes with it is not used: a rejected token costs a new sign-in.
    const PikPakSignIn signIn = co_await m_api->loginPikPak(credentials->email, credentials->password);
    _ensureAlive(self);
    // Keeps the token for later calls and saves it for the next start.
    co_await adopt(signIn.accessToken);
    _ensureAlive(self);
    co_return signIn.accessToken;
}

QCoro::Task<QString> PikPakVipSession::resolve(QString path)
{
    QPointer<PikPakVipSession> self(this);
    // Accepts a record path or a bare id: "pikpak:file:abc" and "abc" both give "abc".
    const QString fileId = path.startsWith(kFilePrefix) ? path.mid(kFilePrefix.size()) : path;

    // Outside the try block, so missing credentials or a failed sign-in reach the caller at once
    // without a retry.
    QString token = co_await _ensurePikPakAccessToken();
    _ensureAlive(self);
    try {
        const QString link = co_await m_api->getPikPakDriveFileLink(token, fileId);
        qCDebug(lcPikPakSession).noquote() << "[Resolver] PikPak resolve successful: " + redactUrls(link);
        co_return link;
    } catch (const std::exception &e) {
        qCDebug(lcPikPakSession).noquote()
            << "[Resolver] PikPak resolve failed (" + describe(e) + "), clearing session and retrying login.";
    }
    // The retry stands after the handler because C++ does not allow co_await inside a catch block.
    _ensureAlive(self);
    co_await _dropToken();

    // Carries the second failure out of its handler, so the token can be dropped with co_await
    // before the error is thrown again.
    std::exception_ptr error;
    try {
        token = co_await _ensurePikPakAccessToken();
        _ensureAlive(self);
        const QString link = co_await m_api->getPikPakDriveFileLink(token, fileId);
        qCDebug(lcPikPakSession).noquote() << "[Resolver] PikPak resolve successful (retry): " + redactUrls(link);
        co_return link;
    } catch (const std::exception &e) {
        qCDebug(lcPikPakSession).noquote() << "[Resolver] PikPak resolve error: " + describe(e);
        error = std::current_exception();
    }
    // The retry failed too, so the next call starts without this token. If the session is gone
    // there is nothing to clear, but the error is still thrown.
    if (self)
        co_await _dropToken();
    std::rethrow_exception(error);
}

QCoro::Task<PikPakPage> PikPakVipSession::listPage(QString folderId, std::optional<QString> pageToken)
{
    QPointer<PikPakVipSession> self(this);
    QString token = co_await _ensurePikPakAccessToken();
    _ensureAlive(self);
    try {
        // Awaited inside the try block, so a failed request is caught here instead of going to the
        // caller.
        co_return co_await m_api->getPikPakDriveFiles(token, pageToken, folderId);
    } catch (const std::exception &e) {
        qCDebug(lcPikPakSession).noquote()
            << "[Resolver] PikPak listing failed (" + describe(e) + "), clearing session and retrying login.";
    }
    _ensureAlive(self);
    co_await _dropToken();
    token = co_await _ensurePikPakAccessToken();
    _ensureAlive(self);
    // The same page is asked for again with the new token. A second failure goes straight to the
    // caller.
    co_return co_await m_api->getPikPakDriveFiles(token, pageToken, folderId);
}
