/*
 * Runs a local HTTP server that stands in for the program's online services, all sharing one
 * context with the database, signing objects, seed data and media folder. start() fills that
 * context step by step, builds the services on it, collects their routes in one router and only
 * then opens the port. Each request then passes through handle(), which sends admin paths to a
 * router of their own and may delay, replace or cut the answer to the others when a fault applies.
 * The admin routes, answered only in test mode, let a test change the state of the services while
 * the server runs.
 */
#include "App.h"

#include "core/Crypto.h"
#include "core/Log.h"
#include "services/BackendAuthService.h"
#include "services/CatalogueService.h"
#include "services/DocumentService.h"
#include "services/DriveService.h"
#include "services/FshareService.h"
#include "services/GraphService.h"
#include "services/IdentityService.h"
#include "services/IndexService.h"
#include "services/PikPakService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

namespace {

// Used both to make the key and to check a stored one, so changing it makes existing key files
// count as damaged.
constexpr int kSecretBytes = 32;

HttpResponse badJson()
{
    return HttpResponse::error(400, QStringLiteral("the body must be a JSON object"));
}

} // namespace

// Only stores the options. Files, database, services and port are left to start(), which can
// report an error.
DevServer::DevServer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

DevServer::~DevServer() = default;

// The port is 0 until start() has created the HTTP server, so whatever hands out this address has
// to run after listen().
QString DevServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_http ? m_http->port() : 0);
}

// An empty result means failure, with the reason in *error. start() tests for just that.
QByteArray DevServer::loadSecret(QString *error)
{
    // Signs every token and download ticket; one per data dir, made at first start.
    const QString path = m_options.dataDir + QStringLiteral("/secret.key");
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
            return {};
        }
        const QByteArray secret = file.readAll();
        // A key of the wrong length is reported and not replaced, because a new key would void
        // everything signed with the old one.
        if (secret.size() == kSecretBytes)
            return secret;
        *error = QStringLiteral("%1 is damaged; delete it to make a new one").arg(path);
        return {};
    }
    const QByteArray secret = Crypto::randomBytes(kSecretBytes);
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves no
    // short key behind for the next start to reject.
    QSaveFile out(path);
    // Owner-only before the first byte is written (a chmod afterwards would leave a moment in which
    // others could read it); the rename of commit() keeps the mode.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(secret) != secret.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return {};
    }
    return secret;
}

// The marker file decides whether the media are complete. A folder left half filled by an
// interrupted run has no marker, so the script runs again.
bool DevServer::ensureMedia(QString *error)
{
    const QString marker = m_context.mediaRoot + QStringLiteral("/.demo-media-complete");
    if (QFileInfo::exists(marker))
        return true;
    const QString script = QStringLiteral(CIRAVO_SOURCE_DIR "/scripts/make-demo-media");
    qCInfo(lcServer).noquote() << "[devserver] generating the demo media in" << m_context.mediaRoot;
    QProcess process;
    // The script's error messages reach the server's own stderr, while its normal output is
    // discarded.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(script, {m_context.mediaRoot});
    // Blocks for up to five minutes, before the server listens. The wait also fails if the script
    // can't be started, and after a timeout the QProcess destructor kills it. The marker is
    // checked again because an exit code of 0 alone doesn't show that the media are there.
    if (!process.waitForFinished(5 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0 || !QFileInfo::exists(marker)) {
        *error = QStringLiteral("%1 %2 failed").arg(script, m_context.mediaRoot);
        return false;
    }
    return true;
}

// Without demo options this succeeds at once: the seed stays empty and no media are generated.
bool DevServer::loadSeed(QString *error)
{
    if (!m_options.demo && m_options.demoFile.isEmpty())
        return true;
    // A file given by the user wins over the built-in data, whose ":/" path is a Qt resource
    // inside the executable.
    const QString path = m_options.demoFile.isEmpty() ? QStringLiteral(":/devserver/demo.json") : m_options.demoFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A failed parse gives a null document, which is no object either, so this one test covers
    // broken JSON and a wrong top-level type.
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    m_context.seed = doc.object();
    return ensureMedia(error);
}

// Stops at the first step that fails, returning false with the reason in *error. The order
// matters: each step uses what earlier ones put into m_options and m_context.
bool DevServer::start(QString *error)
{
    if (m_options.dataDir.isEmpty()) {
        *error = QStringLiteral("--data DIR is required");
        return false;
    }
    if (!QDir().mkpath(m_options.dataDir)) {
        *error = QStringLiteral("cannot create %1").arg(m_options.dataDir);
        return false;
    }
    // Made absolute so that the paths built from it below don't depend on the working directory.
    m_options.dataDir = QFileInfo(m_options.dataDir).absoluteFilePath();
    m_context.testMode = m_options.testMode;
    m_context.deployment = Deployment::load();
    // Set before loadSeed(), whose ensureMedia() step fills this folder. By default it lies in the
    // data directory.
    m_context.mediaRoot = QFileInfo(m_options.mediaDir.isEmpty() ? m_options.dataDir + QStringLiteral("/media")
                                                                 : m_options.mediaDir)
                              .absoluteFilePath();
    const QByteArray secret = loadSecret(error);
    if (secret.isEmpty())
        return false;
    if (!m_context.db.open(m_options.dataDir + QStringLiteral("/devserver.sqlite"), error))
        return false;
    if (!loadSeed(error))
        return false;

    // The accounts keep using the token service through a plain pointer, so the tokens are made
    // first.
    m_tokens = std::make_unique<TokenService>(secret, m_context.deployment);
    m_accounts = std::make_unique<IdentityAccounts>(&m_context.db, m_tokens.get());
    // The tickets get a key derived from the secret under a label of its own. One key file thus
    // serves both uses, and a signature made for a token doesn't fit a ticket.
    m_tickets = std::make_unique<DownloadTickets>(Crypto::hmacSha256(secret, "download-ticket"));
    // The context holds plain pointers while this object keeps ownership. They are set before any
    // service is built, since the services receive the context.
    m_context.tokens = m_tokens.get();
    m_context.accounts = m_accounts.get();
    m_context.tickets = m_tickets.get();

    // Every service is given the address of the same m_context, so a change made through one is
    // seen by the others.
    m_backendAuth = std::make_unique<BackendAuthService>(&m_context);
    m_identity = std::make_unique<IdentityService>(&m_context);
    m_documents = std::make_unique<DocumentService>(&m_context);
    m_catalogue = std::make_unique<CatalogueService>(&m_context);
    m_index = std::make_unique<IndexService>(&m_context);
    m_files = std::make_unique<FileRoutes>(&m_context);
    m_drive = std::make_unique<DriveService>(&m_context);
    m_graph = std::make_unique<GraphService>(&m_context);
    m_fshare = std::make_unique<FshareService>(&m_context);
    m_pikpak = std::make_unique<PikPakService>(&m_context);
    // All routes are registered before the port opens, so that no request can meet a half-filled
    // router.
    m_backendAuth->addRoutes(m_router);
    m_catalogue->addRoutes(m_router);
    m_index->addRoutes(m_router);
    m_files->addRoutes(m_router);
    m_identity->addRoutes(m_router);
    m_documents->addRoutes(m_router);
    m_drive->addRoutes(m_router);
    m_graph->addRoutes(m_router);
    m_fshare->addRoutes(m_router);
    m_pikpak->addRoutes(m_router);
    m_router.add("GET", QStringLiteral("/"), [this](const HttpRequest &, const Router::Params &) { return index(); });
    addAdminRoutes();

    // Owned through the QObject parent, unlike the services, which are held by unique_ptr.
    m_http = new HttpServer([this](const HttpRequest &r, const HttpReply &reply) { handle(r, reply); },
                            m_options.maxBodyBytes, this);
    // Binds to the loopback address, so other machines can't connect.
    if (!m_http->listen(QHostAddress::LocalHost, m_options.port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(m_options.port).arg(m_http->errorString());
        return false;
    }
    // Has to follow listen(), because the seeded fields may contain baseUrl() and with it the
    // port.
    seedDocuments();
    // Written last, so a script waiting for this file finds the server already listening.
    // QSaveFile makes it appear whole or not at all.
    if (!m_options.writeConfig.isEmpty()) {
        QSaveFile out(m_options.writeConfig);
        const QByteArray overlay = m_context.deployment.configOverlay(baseUrl());
        if (!out.open(QIODevice::WriteOnly) || out.write(overlay) != overlay.size() || !out.commit()) {
            *error = QStringLiteral("cannot write %1").arg(m_options.writeConfig);
            return false;
        }
    }
    // The four values are filled in by one arg() call, so a percent sign in the data path isn't
    // taken for a placeholder.
    qCInfo(lcServer).noquote() << QStringLiteral("[devserver] listening on %1 (data %2%3%4)")
                                      .arg(baseUrl(), m_options.dataDir,
                                           m_context.seed.isEmpty() ? QString() : QStringLiteral(", demo data"),
                                           m_options.testMode ? QStringLiteral(", test mode") : QString());
    return true;
}

void DevServer::seedDocuments()
{
    // Cloud documents of the demo data (say, the host accounts a demo user entered on a phone),
    // written once so that the program's changes survive restarts; only fields that name this
    // run's addresses ("{{origin}}", "{{webdav}}") are brought up to date at every start.
    const QJsonObject documents = m_context.section(QStringLiteral("documents"));
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        QJsonObject fields = it.value().toObject().value(QStringLiteral("fields")).toObject();
        QStringList perRun;
        // keys() returns a separate list, so the loop may remove and replace fields as it goes.
        for (const QString &name : fields.keys()) {
            QString text = QString::fromUtf8(QJsonDocument(fields.value(name).toObject()).toJson(QJsonDocument::Compact));
            if (!text.contains(QLatin1String("{{")))
                continue;
            // With no WebDAV address to fill in, the whole field is left out, so that the program
            // isn't given an account without a host.
            if (text.contains(QLatin1String("{{webdav}}")) && m_options.webdavUrl.isEmpty()) {
                fields.remove(name);
                continue;
            }
            text.replace(QLatin1String("{{webdav}}"), m_options.webdavUrl);
            text.replace(QLatin1String("{{origin}}"), baseUrl());
            fields.insert(name, QJsonDocument::fromJson(text.toUtf8()).object());
            // Only fields that held a placeholder are named here. seed() receives the list to tell
            // them from the fields that must keep the program's changes.
            perRun << name;
        }
        // A document that can't be written is only logged, and the server starts all the same.
        if (!m_documents->seed(it.key(), fields, perRun))
            qCWarning(lcServer).noquote() << "[devserver] seed document not written:" << it.key();
    }
}

// Answers at once, unless a fault asks for a delay. The reply object is passed along by copy, so
// the answer can be sent after this method has returned.
void DevServer::handle(const HttpRequest &request, const HttpReply &reply)
{
    // Handled before recording and faults, so a test's own admin calls don't show up in the
    // request list and a fault can't block the call that clears it. Outside test mode these paths
    // answer 404.
    if (request.path.startsWith(QLatin1String("/__admin"))) {
        reply.send(m_options.testMode ? m_admin.dispatch(request)
                                      : HttpResponse::error(404, QStringLiteral("no such route: %1").arg(request.path)));
        return;
    }
    // Recorded before the fault is applied, so a request that gets dropped is still listed.
    if (m_options.testMode)
        m_requests.record(request);
    const std::optional<Fault> fault = m_faults.take(request);
    if (!fault) {
        reply.send(m_router.dispatch(request));
        return;
    }
    // Captures copies of the request, reply and fault, because with a delay it runs after handle()
    // and its arguments are gone.
    const auto run = [this, request, reply, f = *fault] {
        // The client may have hung up during the delay.
        if (!reply.isOpen())
            return;
        // Dropping takes precedence over a status, and a status over throttling. In the first two
        // cases the router isn't called, so the request changes nothing in the services.
        if (f.drop) {
            reply.drop();
        } else if (f.status != 0) {
            // A fault with status 503 and no body answers 503 with {"error": "fault injected"}.
            reply.send(HttpResponse::json(
                f.status, f.body.isEmpty() ? QJsonObject{{QStringLiteral("error"), QStringLiteral("fault injected")}}
                                           : f.body));
        } else {
            // The real answer, sent at a limited speed or cut off after a number of bytes, as the
            // fault says.
            reply.send(m_router.dispatch(request), StreamOptions{f.bytesPerSecond, f.dropAfterBytes});
        }
    };
    // With this object as the timer's context, a pending answer is cancelled when the server is
    // destroyed.
    if (fault->delayMs > 0)
        QTimer::singleShot(fault->delayMs, this, run);
    else
        run();
}

// The prefixes are a fixed list, not read from the router, so a service with a new prefix has to
// be added here by hand.
HttpResponse DevServer::index() const
{
    return HttpResponse::json(200, QJsonObject{
        {QStringLiteral("service"), QStringLiteral("ciravo-devserver")},
        {QStringLiteral("prefixes"),
         QJsonArray{QStringLiteral("/backend"), QStringLiteral("/index/<server key>"), QStringLiteral("/identity"),
                    QStringLiteral("/securetoken"), QStringLiteral("/firestore"), QStringLiteral("/gdrive"),
                    QStringLiteral("/graph"), QStringLiteral("/fshare-api"), QStringLiteral("/fshare-web"),
                    QStringLiteral("/pikpak-user"), QStringLiteral("/pikpak-drive"), QStringLiteral("/images"),
                    QStringLiteral("/files")}},
        {QStringLiteral("testMode"), m_options.testMode},
    });
}

// Called in every mode, since handle() decides whether these routes can be reached. The handlers
// capture this and use the services, so they rely on start() having built them.
void DevServer::addAdminRoutes()
{
    using P = Router::Params;
    // The same overlay that start() writes to the config file, for a test that would rather fetch
    // it.
    m_admin.add("GET", QStringLiteral("/__admin/config"), [this](const HttpRequest &, const P &) {
        return HttpResponse::text(200, m_context.deployment.configOverlay(baseUrl()), "application/json");
    });
    m_admin.add("POST", QStringLiteral("/__admin/faults"), [this](const HttpRequest &r, const P &) {
        QJsonObject body;
        if (!r.jsonBody(&body))
            return badJson();
        QString error;
        const std::optional<Fault> fault = Fault::fromJson(body, &error);
        if (!fault)
            return HttpResponse::error(400, error);
        // The id returned here is what DELETE /__admin/faults/{id} expects.
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("id"), m_faults.add(*fault)}});
    });
    m_admin.add("GET", QStringLiteral("/__admin/faults"), [this](const HttpRequest &, const P &) {
        QJsonArray all;
        for (const Fault &f : m_faults.all())
            all.append(f.toJson());
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("faults"), all}});
    });
    m_admin.add("DELETE", QStringLiteral("/__admin/faults"), [this](const HttpRequest &, const P &) {
        m_faults.clear();
        return HttpResponse::json(200, QJsonObject());
    });
    m_admin.add("DELETE", QStringLiteral("/__admin/faults/{id}"), [this](const HttpRequest &, const P &p) {
        return m_faults.remove(p.value(QStringLiteral("id")).toInt())
                   ? HttpResponse::json(200, QJsonObject())
                   : HttpResponse::error(404, QStringLiteral("no such fault"));
    });
    // Lets a test finish an e-mail sign-in without a mailbox.
    m_admin.add("GET", QStringLiteral("/__admin/last-otp"), [this](const HttpRequest &r, const P &) {
        const QString email = r.queryValue(QStringLiteral("email"));
        const QString code = m_backendAuth->lastCode(email);
        if (code.isEmpty())
            return HttpResponse::error(404, QStringLiteral("no code issued for this e-mail"));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("otp"), code}});
    });
    m_admin.add("POST", QStringLiteral("/__admin/expire-tokens"), [this](const HttpRequest &r, const P &) {
        QJsonObject body;
        if (!r.jsonBody(&body))
            return badJson();
        const QString token = body.value(QStringLiteral("token")).toString();
        const QString kind = body.value(QStringLiteral("kind")).toString();
        // A given token takes precedence over "kind". The string doesn't say who issued it, so it
        // is offered to all four holders, and the answer is 200 even if none of them knows it.
        if (!token.isEmpty()) {
            m_tokens->expire(token);
            m_accounts->expireRefreshToken(token);
            m_fshare->expireSession(token);
            m_pikpak->expireAccessToken(token);
        } else if (kind == QLatin1String("refresh")) {
            m_accounts->expireAllRefreshTokens();
        } else if (kind == QLatin1String("fshare")) {
            m_fshare->expireAllSessions();
        } else if (kind == QLatin1String("pikpak")) {
            m_pikpak->expireAllAccessTokens();
        } else if (kind == QLatin1String("all")) {
            // The three signed kinds belong to the token service. Refresh tokens and the sessions
            // of the two hosts are kept elsewhere and need their own calls.
            for (auto k : {TokenService::Kind::Session, TokenService::Kind::Id, TokenService::Kind::Custom})
                m_tokens->expireAll(k);
            m_accounts->expireAllRefreshTokens();
            m_fshare->expireAllSessions();
            m_pikpak->expireAllAccessTokens();
        } else {
            // What remains is a single signed kind: session, id or custom. Any other name, or a
            // body with neither field, gives 400.
            TokenService::Kind k;
            if (!TokenService::kindFromName(kind, &k))
                return HttpResponse::error(400, QStringLiteral("give \"token\", or \"kind\": session, id, custom, refresh, fshare, pikpak or all"));
            m_tokens->expireAll(k);
        }
        return HttpResponse::json(200, QJsonObject());
    });
    m_admin.add("POST", QStringLiteral("/__admin/token-lifetime"), [this](const HttpRequest &r, const P &) {
        QJsonObject body;
        if (!r.jsonBody(&body))
            return badJson();
        TokenService::Kind kind;
        // A missing, fractional or non-numeric value becomes -1 and fails the test below together
        // with 0 and negative numbers.
        const int seconds = body.value(QStringLiteral("seconds")).toInt(-1);
        if (!TokenService::kindFromName(body.value(QStringLiteral("kind")).toString(), &kind) || seconds < 1)
            return HttpResponse::error(400, QStringLiteral("give \"kind\" (session, id, custom) and \"seconds\" >= 1"));
        m_tokens->setLifetimeSeconds(kind, seconds);
        return HttpResponse::json(200, QJsonObject());
    });
    m_admin.add("GET", QStringLiteral("/__admin/devices"), [this](const HttpRequest &, const P &) {
        return HttpResponse::json(200, m_backendAuth->devicePolicy());
    });
    m_admin.add("POST", QStringLiteral("/__admin/devices"), [this](const HttpRequest &r, const P &) {
        QJsonObject body;
        if (!r.jsonBody(&body))
            return badJson();
        QString error;
        if (!m_backendAuth->setDevicePolicy(body, &error))
            return HttpResponse::error(400, error);
        // Returns the policy as it now stands, in the form the GET route gives.
        return HttpResponse::json(200, m_backendAuth->devicePolicy());
    });
    m_admin.add("POST", QStringLiteral("/__admin/backend-accounts"), [this](const HttpRequest &r, const P &) {
        QJsonObject body;
        if (!r.jsonBody(&body) || !body.value(QStringLiteral("email")).toString().contains(QLatin1Char('@')))
            return HttpResponse::error(400, QStringLiteral("give \"email\" and optionally \"name\""));
        m_backendAuth->addAccount(body.value(QStringLiteral("email")).toString(),
                                  body.value(QStringLiteral("name")).toString());
        return HttpResponse::json(200, QJsonObject());
    });
    m_admin.add("POST", QStringLiteral("/__admin/identity-users"), [this](const HttpRequest &r, const P &) {
        QJsonObject body;
        // The body is parsed first, so the e-mail is looked up only in valid JSON. An "@" is all
        // that is asked of the address.
        if (!r.jsonBody(&body) || !body.value(QStringLiteral("email")).toString().contains(QLatin1Char('@')))
            return HttpResponse::error(400, QStringLiteral("give \"email\", \"password\", \"displayName\", \"disabled\""));
        // Fields left out become empty strings, and the user is enabled unless "disabled" is true.
        m_accounts->seed(body.value(QStringLiteral("email")).toString(), body.value(QStringLiteral("password")).toString(),
                         body.value(QStringLiteral("displayName")).toString(),
                         body.value(QStringLiteral("disabled")).toBool(false));
        // The uid is looked up by e-mail and dereferenced without a test, which relies on seed()
        // having just stored that user.
        return HttpResponse::json(200, QJsonObject{
            {QStringLiteral("uid"), m_accounts->byEmail(body.value(QStringLiteral("email")).toString())->uid}});
    });
    m_admin.add("POST", QStringLiteral("/__admin/identity"), [this](const HttpRequest &r, const P &) {
        QJsonObject body;
        if (!r.jsonBody(&body))
            return badJson();
        // Testing for the key lets a caller change one switch alone: {"signUpEnabled": false}
        // leaves the other as it was. Without the test, a missing field would read as false and
        // switch it off.
        if (body.contains(QStringLiteral("signUpEnabled")))
            m_identity->setSignUpEnabled(body.value(QStringLiteral("signUpEnabled")).toBool());
        if (body.contains(QStringLiteral("emailEnumerationProtection")))
            m_identity->setEmailEnumerationProtection(body.value(QStringLiteral("emailEnumerationProtection")).toBool());
        return HttpResponse::json(200, m_identity->options());
    });
    m_admin.add("GET", QStringLiteral("/__admin/requests"), [this](const HttpRequest &r, const P &) {
        return HttpResponse::json(200, QJsonObject{
            {QStringLiteral("requests"), m_requests.entries(r.queryValue(QStringLiteral("path")))}});
    });
    m_admin.add("DELETE", QStringLiteral("/__admin/requests"), [this](const HttpRequest &, const P &) {
        m_requests.clear();
        return HttpResponse::json(200, QJsonObject());
    });
}
