/*
 * Obtains a direct link by trying the cheapest session first: the one in memory, then the stored
 * one, then a fresh sign-in with the stored credentials. Memory and store are changed together by
 * adopt and _dropSession, with memory first. Other requests, or the destruction of this object,
 * can come in at each co_await, so resolve checks that everything is alive before it touches
 * members again.
 */
#include "core/services/FshareVipSession.h"

#include "core/l10n/FixedTexts.h"
#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/UrlRedaction.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcFshareSession, "ciravo.resolver.fshare")

namespace {

const QString kClosed = QStringLiteral("The client was closed");

QString describe(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&e))
        return api->toString();
    return QString::fromUtf8(e.what());
}

} // namespace

const QString FshareVipSession::kNotConfigured = FixedTexts::fshareNotConfigured();

FshareVipSession::FshareVipSession(ApiClient *api, TokenStorage *storage, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_storage(storage)
{
}

// Static and given a QPointer, so it can be called after this object is gone; call it after a wait
// and before using any member.
void FshareVipSession::_ensureAlive(const QPointer<FshareVipSession> &self)
{
    if (!self || !self->m_api || !self->m_storage)
        throw ApiException(std::nullopt, kClosed);
}

QString FshareVipSession::pageUrlOf(const QString &path) const
{
    // "fshare:file:ABC" gives "ABC". Without a colon lastIndexOf answers -1, so the whole path is
    // taken as the code.
    const QString code = path.mid(path.lastIndexOf(QLatin1Char(':')) + 1);
    const AppSettings &settings = m_api->settings();
    // The code comes from a stored path: one path segment, whatever it holds.
    return settings.fshareWebBaseUrl + QStringLiteral("/file/") + QString::fromLatin1(QUrl::toPercentEncoding(code))
           + QStringLiteral("?share=") + QString::fromLatin1(QUrl::toPercentEncoding(settings.fshareReferralNumber));
}

QCoro::Task<> FshareVipSession::adopt(FshareSession session)
{
    // Set before the wait, so overlapping requests see the new session while it is still being
    // saved.
    _fshareSession = session;
    if (m_storage)
        co_await m_storage->saveFshareSession(session.token, session.sessionId);
}

QCoro::Task<> FshareVipSession::_dropSession()
{
    // Memory is cleared before the wait, so a request arriving meanwhile does not pick up the
    // dropped session from here.
    _fshareSession.reset();
    if (m_storage)
        co_await m_storage->deleteFshareSession();
}

QCoro::Task<QString> FshareVipSession::resolve(QString path)
{
    QPointer<FshareVipSession> self(this);
    _ensureAlive(self);
    const QString pageUrl = pageUrlOf(path);

    if (!_fshareSession) {
        const std::optional<FshareSession> stored = co_await m_storage->getFshareSession();
        _ensureAlive(self);
        // Tested again because another request may have set a session during the wait; that one is
        // kept over the stored one.
        if (stored && !_fshareSession) {
            qCDebug(lcFshareSession).noquote() << "[Resolver] Restored Fshare session from storage.";
            _fshareSession = stored;
        }
    }

    if (_fshareSession) {
        qCDebug(lcFshareSession).noquote() << "[Resolver] Using cached Fshare session.";
        // A copy, since the member may be replaced or reset while the link request is waiting.
        const FshareSession session = *_fshareSession;
        // Carries the failure out of the handler, because co_await is not allowed inside a catch
        // block. It is always set when the code after the try is reached.
        std::optional<QString> failure;
        try {
            const QString link = co_await m_api->getFshareDownloadUrl(pageUrl, session.sessionId, session.token);
            qCDebug(lcFshareSession).noquote() << "[Resolver] Fshare resolve successful (cached): " + redactUrls(link);
            co_return link;
        } catch (const std::exception &e) {
            // Any std::exception from the request leads on to the sign-in below, whatever its
            // cause.
            failure = describe(e);
        }
        _ensureAlive(self);
        qCDebug(lcFshareSession).noquote()
            << "[Resolver] Cached Fshare session failed (" + *failure + "), clearing and retrying login.";
        co_await _dropSession();
        _ensureAlive(self);
    }

    const std::optional<EmailCredentials> credentials = co_await m_storage->getFshareCredentials();
    _ensureAlive(self);
    if (!credentials)
        throw ApiException(std::nullopt, kNotConfigured);
    qCDebug(lcFshareSession).noquote() << "[Resolver] Fshare credentials loaded: email=" + credentials->email
                                              + ", pwd_len=" + QString::number(credentials->password.size());

    // Holds the exception until the session has been dropped, which needs a co_await and so must
    // happen outside the handler.
    std::exception_ptr error;
    try {
        qCDebug(lcFshareSession).noquote() << "[Resolver] Attempting Fshare login...";
        const FshareSession session = co_await m_api->loginFshare(credentials->email, credentials->password);
        _ensureAlive(self);
        qCDebug(lcFshareSession).noquote()
            << "[Resolver] Fshare login successful. Token length=" + QString::number(session.token.size());
        // The session is stored before the link is requested; if that request fails, the code at
        // the end drops it again.
        co_await adopt(session);
        _ensureAlive(self);
        qCDebug(lcFshareSession).noquote() << "[Resolver] Fetching Fshare download URL for " + pageUrl + "...";
        const QString link = co_await m_api->getFshareDownloadUrl(pageUrl, session.sessionId, session.token);
        qCDebug(lcFshareSession).noquote() << "[Resolver] Fshare resolve successful: " + redactUrls(link);
        co_return link;
    } catch (const std::exception &e) {
        qCDebug(lcFshareSession).noquote() << "[Resolver] Fshare resolve error: " + describe(e);
        error = std::current_exception();
    }
    // The exception may come from _ensureAlive because this object is gone; then no member may be
    // touched and only the error is passed on.
    if (self)
        co_await _dropSession();
    std::rethrow_exception(error);
}
