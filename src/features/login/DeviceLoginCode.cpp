/*
 * Makes login codes from a signed-in session and counts down their lifetime. The session comes
 * from prepare or setSession and must be in place before generate, which starts a coroutine; its
 * result starts the one-second timer, and the timer asks for the next code when the time is up. A
 * generation number ties each answer to its request, so late ones are ignored.
 */
#include "features/login/DeviceLoginCode.h"

#include "core/services/LoginCodeService.h"
#include "core/storage/TokenStorage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDeviceCode, "ciravo.logincode")

DeviceLoginCode::DeviceLoginCode(LoginCodeService *codes, TokenStorage *tokens, QObject *parent)
    : QObject(parent)
    , m_codes(codes)
    , m_tokens(tokens)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DeviceLoginCode::tick);
}

QString DeviceLoginCode::formatRemaining(int seconds)
{
    // Negative input counts as zero. For 125 seconds, 125 / 60 = 2 and 125 % 60 = 5 give "02:05".
    const int s = std::max(0, seconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void DeviceLoginCode::setSession(QString token, std::optional<QString> refreshToken)
{
    m_token = std::move(token);
    m_refreshToken = std::move(refreshToken);
}

void DeviceLoginCode::prepare(const QJSValue &done)
{
    runPrepare(done);
}

QCoro::Task<> DeviceLoginCode::runPrepare(QJSValue done)
{
    QPointer<DeviceLoginCode> self(this);
    std::optional<QString> token;
    std::optional<QString> refreshToken;
    try {
        if (m_tokens) {
            token = co_await m_tokens->getToken();
            // Both pointers are checked again because the object or the storage may have been
            // destroyed during the wait.
            if (self && token && m_tokens)
                refreshToken = co_await m_tokens->getRefreshToken();
        }
    } catch (const std::exception &e) {
        qCWarning(lcDeviceCode).noquote() << "[LoginCode] reading the session failed:" << e.what();
        // If reading the refresh token fails, the access token already read is dropped too, so no
        // half session is kept and the callback gets false.
        token.reset();
    }
    if (!self)
        co_return;
    if (token)
        setSession(*token, refreshToken);
    if (done.isCallable())
        done.call({QJSValue(token.has_value())});
}

void DeviceLoginCode::generate()
{
    m_timer.stop();
    m_loading = true;
    m_code.reset();
    Q_EMIT changed();
    // Raising the number first makes any request still running outdated.
    runGenerate(++m_generation);
}

QCoro::Task<> DeviceLoginCode::runGenerate(quint64 generation)
{
    QPointer<DeviceLoginCode> self(this);
    std::optional<QString> code;
    try {
        // Thrown inside the try so that a missing service ends like a failed request: logged,
        // loading off, no code.
        if (!m_codes)
            throw std::runtime_error("no login code service");
        code = co_await m_codes->generateCode(m_token, m_refreshToken);
    } catch (const std::exception &e) {
        qCWarning(lcDeviceCode).noquote() << "[LoginCode] generate error: " + QString::fromUtf8(e.what());
    }
    if (!self || generation != m_generation)
        co_return; // the dialog closed or a newer code was asked for meanwhile
    m_loading = false;
    // Without a code the timer stays stopped, so a failure is not retried until generate is called
    // again.
    if (code) {
        m_code = code;
        m_remaining = LoginCodeService::kLifetimeSeconds;
        m_timer.start();
    }
    Q_EMIT changed();
}

void DeviceLoginCode::tick()
{
    if (!m_code)
        return;
    --m_remaining;
    // Starting from 300, the 299th tick shows 1 and the 300th reaches 0, which asks for a new code
    // at once instead of showing "00:00".
    if (m_remaining < 1) {
        generate();
        return;
    }
    Q_EMIT changed();
}

void DeviceLoginCode::stop()
{
    // Makes a runGenerate still waiting drop its answer; otherwise it would restart the timer
    // after the dialog closed.
    ++m_generation;
    m_timer.stop();
    m_code.reset();
    m_loading = false;
    m_remaining = 0;
    // The session is forgotten as well, so prepare or setSession must run again before the next
    // code.
    m_token.clear();
    m_refreshToken.reset();
    Q_EMIT changed();
}
