/*
 * Signs users in by e-mail with a one-time code, and tells programs whether their device is
 * blocked or their version too old. checkEmail() stores a hashed code for a known account,
 * verifyOtp() trades that code for a session token, and firebaseToken() trades a signed-in
 * caller's token for a custom token of the identity service. Accounts and codes live in the
 * database, keyed by the normalised e-mail, while the device policy is held in memory.
 */
#include "services/BackendAuthService.h"

#include "core/Crypto.h"
#include "core/Log.h"
#include "services/BackendAccess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

constexpr qint64 kCodeLifetimeSeconds = 10 * 60;
// Counts wrong codes. The fifth one brings the counter to 5, so the next try is refused and the
// code deleted, even if that try is right.
constexpr int kCodeAttempts = 5;

HttpResponse badRequest(const QString &message)
{
    return HttpResponse::json(400, QJsonObject{{QStringLiteral("error"), QStringLiteral("bad_request")},
                                               {QStringLiteral("message"), message}});
}

// Gives the form in which addAccount() stores addresses, so that lookups match whatever case or
// outer spaces the caller typed. A missing or non-string "email" comes out empty, which the
// callers refuse.
QString normalisedEmail(const QJsonObject &body)
{
    return body.value(QStringLiteral("email")).toString().trimmed().toLower();
}

} // namespace

// Writes the configured accounts to the database, so the context's database must be ready before
// this object is built.
BackendAuthService::BackendAuthService(Context *context)
    : m_context(context)
{
    const QJsonObject backend = context->section(QStringLiteral("backend"));
    QString error;
    setDevicePolicy(backend.value(QStringLiteral("devices")).toObject(), &error);
    for (const QJsonValue &v : backend.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject a = v.toObject();
        addAccount(a.value(QStringLiteral("email")).toString(), a.value(QStringLiteral("name")).toString());
    }
}

void BackendAuthService::addRoutes(Router &router)
{
    // Signed-out callers may use all four; a token that does not check out is refused with 401
    // (the program then refreshes it or asks again without it).
    const auto open = [this](HttpResponse (BackendAuthService::*handler)(const HttpRequest &)) {
        // Copies the member pointer and this, not the local lambda, so the route works after
        // addRoutes() has returned. The service must outlive the router.
        return [this, handler](const HttpRequest &r, const Router::Params &) {
            if (BackendCaller::of(r, *m_context).state == BackendCaller::State::Refused)
                return backendUnauthorized(QStringLiteral("token refused"));
            return (this->*handler)(r);
        };
    };
    router.add("GET", QStringLiteral("/backend/verify-device"), open(&BackendAuthService::verifyDevice));
    router.add("POST", QStringLiteral("/backend/auth/check-email"), open(&BackendAuthService::checkEmail));
    router.add("POST", QStringLiteral("/backend/auth/verify-otp"), open(&BackendAuthService::verifyOtp));
    // Not wrapped in open: firebaseToken() reads the caller itself, because it needs a signed-in
    // user and answers 401 to an anonymous caller too.
    router.add("POST", QStringLiteral("/backend/auth/firebase-token"),
               [this](const HttpRequest &r, const Router::Params &) { return firebaseToken(r); });
}

// Replaces the whole policy or leaves it as it was: entries are gathered in a local table and the
// members are set only after every check has passed. A key left out resets its part, so an empty
// object means minimum version 0 and no blocked devices. error must not be null, since it is
// written without a test.
bool BackendAuthService::setDevicePolicy(const QJsonObject &policy, QString *error)
{
    const QJsonValue min = policy.value(QStringLiteral("minVersion"));
    if (!min.isUndefined() && !min.isDouble()) {
        *error = QStringLiteral("\"minVersion\" must be a number");
        return false;
    }
    QHash<QString, QString> blocked;
    for (const QJsonValue &v : policy.value(QStringLiteral("blocked")).toArray()) {
        const QJsonObject entry = v.toObject();
        const QString id = entry.value(QStringLiteral("device_id")).toString();
        if (id.isEmpty()) {
            *error = QStringLiteral("every \"blocked\" entry needs a \"device_id\"");
            return false;
        }
        blocked.insert(id, entry.value(QStringLiteral("reason")).toString());
    }
    m_minVersion = min.toInt(0);
    m_blocked = blocked;
    return true;
}

// Gives the policy in the form that setDevicePolicy() reads, so the result can be passed back to
// it. An empty reason is left out, which reads back as empty.
QJsonObject BackendAuthService::devicePolicy() const
{
    QJsonArray blocked;
    for (auto it = m_blocked.begin(); it != m_blocked.end(); ++it) {
        QJsonObject entry{{QStringLiteral("device_id"), it.key()}};
        if (!it.value().isEmpty())
            entry.insert(QStringLiteral("reason"), it.value());
        blocked.append(entry);
    }
    return {{QStringLiteral("minVersion"), m_minVersion}, {QStringLiteral("blocked"), blocked}};
}

// Adds an account under its normalised e-mail; a blank address is skipped without an error.
void BackendAuthService::addAccount(const QString &email, const QString &name)
{
    if (email.trimmed().isEmpty())
        return;
    QSqlQuery q;
    m_context->db.exec(q, QStringLiteral("INSERT OR REPLACE INTO backend_accounts (email, name) VALUES (?, ?)"),
                       {email.trimmed().toLower(), name});
}

// Compares the address as given, so callers must pass it trimmed and in lower case. A failed query
// counts as "no account".
bool BackendAuthService::isAccount(const QString &email) const
{
    QSqlQuery q;
    return m_context->db.exec(q, QStringLiteral("SELECT 1 FROM backend_accounts WHERE email = ?"), {email})
           && q.next();
}

HttpResponse BackendAuthService::verifyDevice(const HttpRequest &request)
{
    const QString deviceId = request.queryValue(QStringLiteral("device_id"));
    const QString app = request.queryValue(QStringLiteral("app"));
    bool versionOk = false;
    const int version = request.queryValue(QStringLiteral("version")).toInt(&versionOk);
    // version must be a whole number, as toInt() fails on text such as "1.2". app only has to be
    // present; it plays no part in the answer.
    if (deviceId.isEmpty() || app.isEmpty() || !versionOk)
        return badRequest(QStringLiteral("app, version (a number) and device_id are required"));
    // Blocked and outdated are reported separately, both with status 200, and the program has to
    // act on the fields. With a minimum of 12, version 11 needs an update and version 12 does not.
    QJsonObject answer{{QStringLiteral("blocked"), m_blocked.contains(deviceId)},
                       {QStringLiteral("update_required"), version < m_minVersion},
                       {QStringLiteral("min_version"), m_minVersion}};
    if (m_blocked.contains(deviceId) && !m_blocked.value(deviceId).isEmpty())
        answer.insert(QStringLiteral("reason"), m_blocked.value(deviceId));
    return HttpResponse::json(200, answer);
}

HttpResponse BackendAuthService::checkEmail(const HttpRequest &request)
{
    QJsonObject body;
    if (!request.jsonBody(&body))
        return badRequest(QStringLiteral("the body must be a JSON object"));
    const QString email = normalisedEmail(body);
    if (email.isEmpty() || !email.contains(QLatin1Char('@')))
        return badRequest(QStringLiteral("a valid \"email\" is required"));
    if (!isAccount(email))
        return HttpResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("email_not_found")},
                                                   {QStringLiteral("message"), QStringLiteral("unknown account")}});
    // Mail the code: this devserver's "mail" is its log, so a demo user can read the code there.
    const QString code = Crypto::randomText(6, u"0123456789");
    QSqlQuery q;
    // Only a hash of the code goes into the table. With email as the table's unique key, asking
    // again replaces the earlier code, which stops working, and the new one starts with 0
    // attempts.
    m_context->db.exec(q,
                       QStringLiteral("INSERT OR REPLACE INTO one_time_codes (email, code_hash, expires_at, attempts) "
                                      "VALUES (?, ?, ?, 0)"),
                       {email, Crypto::hashPassword(code), QDateTime::currentSecsSinceEpoch() + kCodeLifetimeSeconds});
    // Keeps the code in plain text in memory, because it cannot be read back from the hash in the
    // table.
    m_lastCodes.insert(email, code);
    qCInfo(lcBackend).noquote() << QStringLiteral("[backend] one-time code for %1: %2 (valid %3 minutes)")
                                       .arg(email, code)
                                       .arg(kCodeLifetimeSeconds / 60);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("exists"), true},
                                               {QStringLiteral("otp_sent"), true}});
}

HttpResponse BackendAuthService::verifyOtp(const HttpRequest &request)
{
    QJsonObject body;
    if (!request.jsonBody(&body))
        return badRequest(QStringLiteral("the body must be a JSON object"));
    const QString email = normalisedEmail(body);
    // The code has to be sent as a JSON string. A number gives an empty text here and so a 400,
    // and as text a code such as "004217" keeps its leading zeros.
    const QString otp = body.value(QStringLiteral("otp")).toString();
    const QString deviceId = body.value(QStringLiteral("device_id")).toString();
    if (email.isEmpty() || otp.isEmpty())
        return badRequest(QStringLiteral("\"email\" and \"otp\" are required"));

    // One answer for no code, an expired one, too many attempts and a wrong code, so the caller
    // cannot tell these cases apart.
    const auto refuse = [] {
        return HttpResponse::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_otp")},
                                                   {QStringLiteral("message"), QStringLiteral("wrong or expired code")}});
    };
    QSqlQuery q;
    if (!m_context->db.exec(q, QStringLiteral("SELECT code_hash, expires_at, attempts FROM one_time_codes "
                                              "WHERE email = ?"),
                            {email})
        || !q.next())
        return refuse();
    // The values are copied out first because q is used again for the statements below, which
    // discards the current row.
    const QString codeHash = q.value(0).toString();
    const qint64 expiresAt = q.value(1).toLongLong();
    const int attempts = q.value(2).toInt();
    // A code stored at second 1000 expires at 1600: it is still accepted during second 1600 and
    // refused from 1601 on.
    if (expiresAt < QDateTime::currentSecsSinceEpoch() || attempts >= kCodeAttempts) {
        m_context->db.exec(q, QStringLiteral("DELETE FROM one_time_codes WHERE email = ?"), {email});
        return refuse();
    }
    if (!Crypto::verifyPassword(otp, codeHash)) {
        m_context->db.exec(q, QStringLiteral("UPDATE one_time_codes SET attempts = attempts + 1 WHERE email = ?"),
                           {email});
        return refuse();
    }
    // The row goes before the token is issued, so that a code signs in only once.
    m_context->db.exec(q, QStringLiteral("DELETE FROM one_time_codes WHERE email = ?"), {email});
    m_lastCodes.remove(email);
    // BackendCaller::of() reads the "email" claim back to recognise the user on later requests.
    QJsonObject claims{{QStringLiteral("sub"), email},
                       {QStringLiteral("user_id"), email},
                       {QStringLiteral("email"), email}};
    if (!deviceId.isEmpty())
        claims.insert(QStringLiteral("device_id"), deviceId);
    const QString token = m_context->tokens->issue(TokenService::Kind::Session, claims);
    qCInfo(lcBackend).noquote() << QStringLiteral("[backend] %1 signed in with a one-time code").arg(email);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("token"), token},
                                               {QStringLiteral("email"), email}});
}

// Accepts either kind of token. With an ID token the account is already known; with a session
// token it is looked up by e-mail first, and created if there is none.
HttpResponse BackendAuthService::firebaseToken(const HttpRequest &request)
{
    const BackendCaller caller = BackendCaller::of(request, *m_context);
    if (!caller.isUser())
        return backendUnauthorized(caller.state == BackendCaller::State::Refused
                                       ? QStringLiteral("token refused")
                                       : QStringLiteral("sign-in required"));
    // Set only for an ID token, whose account BackendCaller::of() has already found and seen to be
    // enabled.
    QString uid = caller.uid;
    if (uid.isEmpty()) {
        // The identity service's account of this e-mail, created on first need (as an admin
        // SDK would), so that both ways of signing in lead to the same cloud library.
        auto user = m_context->accounts->byEmail(caller.email);
        if (!user)
            user = m_context->accounts->create(caller.email, QString(), QString(), QStringLiteral("custom"));
        if (!user)
            return HttpResponse::error(500, QStringLiteral("cannot create the identity account"));
        // Needed on this path because BackendCaller::of() does not look at the account behind a
        // session token.
        if (user->disabled)
            return backendUnauthorized(QStringLiteral("account disabled"));
        uid = user->uid;
    }
    const QString serviceAccount = QStringLiteral("backend@%1.iam.devserver").arg(m_context->deployment.cloudProjectId);
    // The service account is both issuer and subject; the user the token is for is named only in
    // the "uid" claim.
    const QString custom = m_context->tokens->issue(TokenService::Kind::Custom,
                                                    {{QStringLiteral("iss"), serviceAccount},
                                                     {QStringLiteral("sub"), serviceAccount},
                                                     {QStringLiteral("uid"), uid}});
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("firebase_token"), custom}});
}
