/*
 * Runs the server program as a child process and talks to it over loopback HTTP. start() and
 * restart() both end in launch(), which reads the server's address from its standard output and
 * the settings overlay from a file, and settings() later lays that overlay over the defaults. The
 * test switches go through admin() to call(), which opens a new connection for every request and
 * blocks until the answer is in or the time is up. A restart may change the port, so addresses and
 * settings taken before it must be fetched again.
 */
#include "TestPaths.h"
#include "support/DevServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>

namespace {

constexpr int kStartTimeoutMs = 120 * 1000; // generous: the first start may generate the demo videos
// Applies to connecting and again to reading the answer, so one call can block for about 30 s.
constexpr int kCallTimeoutMs = 15 * 1000;

} // namespace

DevServerProcess::DevServerProcess() = default;

// Stopping here means the child has ended before the members go, among them the temporary dir it
// writes to.
DevServerProcess::~DevServerProcess()
{
    stop();
}

// Lies beside the bin dir, not in the data dir, so the videos outlive a server:
// "/b/bin/../test-media" becomes "/b/test-media".
QString DevServerProcess::mediaDir()
{
    return QDir::cleanPath(QStringLiteral(CIRAVO_BIN_DIR "/../test-media"));
}

bool DevServerProcess::start(const Options &options)
{
    // The old child must end before its data dir is replaced, because the replacement deletes the
    // old folder.
    stop();
    m_options = options;
    m_dataDir = std::make_unique<QTemporaryDir>();
    if (!m_dataDir->isValid()) {
        m_error = QStringLiteral("cannot create a temporary data dir");
        return false;
    }
    return launch();
}

// Needs an earlier start(), because launch() uses the data dir made there.
bool DevServerProcess::restart()
{
    stop();
    return launch();
}

bool DevServerProcess::restart(const Options &options)
{
    m_options = options;
    return restart();
}

bool DevServerProcess::launch()
{
    const QString program = QStringLiteral(CIRAVO_PROGRAM("ciravo-devserver"));
    if (!QFileInfo(program).isExecutable()) {
        m_error = program + QStringLiteral(" is not built");
        return false;
    }
    const QString configPath = m_dataDir->filePath(QStringLiteral("settings-overlay.json"));
    // Port 0 lets the system pick a free port, which is why the address has to be read back from
    // the child.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_dataDir->path(),
                          QStringLiteral("--test"), QStringLiteral("--write-config"), configPath};
    // A demo file wins over the demo flag, which is true by default: with both set, only
    // --demo-file is passed. Either one also brings in --media.
    if (!m_options.demoFile.isEmpty())
        arguments << QStringLiteral("--demo-file") << m_options.demoFile;
    else if (m_options.demo)
        arguments << QStringLiteral("--demo");
    if (m_options.demo || !m_options.demoFile.isEmpty())
        arguments << QStringLiteral("--media") << mediaDir();
    arguments << m_options.extraArguments;

    m_process = std::make_unique<QProcess>();
    // Standard output must stay apart from the log, since its first line is taken as the address.
    // Appending keeps the log of earlier runs on the same data dir.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // The server's log goes to a file of the data dir, so that it never fills a pipe.
    m_process->setStandardErrorFile(m_dataDir->filePath(QStringLiteral("devserver.log")), QIODevice::Append);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(program, m_process->errorString());
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Waits for a whole line, in steps of 200 ms, so that a child that exits early is noticed long
    // before the timeout.
    while (!m_process->canReadLine()) {
        if (m_process->state() != QProcess::Running || clock.elapsed() > kStartTimeoutMs) {
            QFile log(m_dataDir->filePath(QStringLiteral("devserver.log")));
            log.open(QIODevice::ReadOnly);
            m_error = QStringLiteral("the devserver did not start: %1").arg(QString::fromUtf8(log.readAll()).right(2000));
            stop();
            return false;
        }
        m_process->waitForReadyRead(200);
    }
    // The overlay file is read once, right after the address line arrives, so the server has to
    // write it before it prints the address.
    m_baseUrl = QString::fromUtf8(m_process->readLine()).trimmed();
    QFile config(configPath);
    config.open(QIODevice::ReadOnly);
    m_overlay = QJsonDocument::fromJson(config.readAll()).object();
    return m_baseUrl.startsWith(QLatin1String("http://127.0.0.1:"));
}

// Asks the child to end, and kills it if it is still running after 5 s. The data dir and m_error
// stay, for restart() and for a failed launch() to report. Does nothing when there is no process.
void DevServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
    m_baseUrl.clear();
}

AppSettings DevServerProcess::settings() const
{
    AppSettings settings = AppSettings::defaults();
    QString error;
    settings.overlay(m_overlay, &error);
    return settings;
}

// A body that is not a JSON object gives an empty object, so lookups on a failed answer yield 0,
// an empty string or an empty array.
QJsonObject DevServerProcess::Answer::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// Path and headers go out as given, so the caller must percent-encode the query. Status 0 means
// that no complete response head arrived.
DevServerProcess::Answer DevServerProcess::call(const QByteArray &method, const QString &pathAndQuery,
                                                const QByteArray &body,
                                                const QList<QPair<QByteArray, QByteArray>> &headers) const
{
    Answer answer;
    const QUrl base(m_baseUrl);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(base.port()));
    if (!socket.waitForConnected(kCallTimeoutMs))
        return answer;
    // "Connection: close" has the server hang up after answering, and the loop below takes that as
    // the end of the answer; the response's own Content-Length is not looked at.
    QByteArray request = method + ' ' + pathAndQuery.toUtf8() + " HTTP/1.1\r\nHost: " + base.authority().toLatin1()
                         + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    request += "\r\n" + body;
    // This only queues the request; the waits in the loop send it.
    socket.write(request);
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < kCallTimeoutMs) {
        if (socket.waitForReadyRead(200))
            received += socket.readAll();
    }
    // The last bytes can arrive together with the close, when the loop has already ended.
    received += socket.readAll();
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return answer;
    // In "HTTP/1.1 200 OK" the code starts at index 9, after the eight characters of the version
    // and a space.
    answer.status = received.mid(9, 3).toInt();
    answer.body = received.mid(headEnd + 4);
    return answer;
}

DevServerProcess::Answer DevServerProcess::admin(const QByteArray &method, const QString &path,
                                                 const QJsonObject &body) const
{
    // An empty object is sent as no body at all, not as "{}".
    return call(method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact),
                {{"Content-Type", "application/json"}});
}

// Answers the id the server gave the fault, or 0 when there is none.
int DevServerProcess::addFault(const QJsonObject &fault)
{
    return admin("POST", QStringLiteral("/__admin/faults"), fault).json().value(QStringLiteral("id")).toInt();
}

void DevServerProcess::clearFaults()
{
    admin("DELETE", QStringLiteral("/__admin/faults"));
}

QString DevServerProcess::lastOtp(const QString &email)
{
    return admin("GET", QStringLiteral("/__admin/last-otp?email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)))
        .json()
        .value(QStringLiteral("otp"))
        .toString();
}

void DevServerProcess::expireToken(const QString &token)
{
    admin("POST", QStringLiteral("/__admin/expire-tokens"), {{QStringLiteral("token"), token}});
}

// Same endpoint as expireToken(), but the key "kind" selects a group instead of one token.
void DevServerProcess::expireTokens(const QString &kind)
{
    admin("POST", QStringLiteral("/__admin/expire-tokens"), {{QStringLiteral("kind"), kind}});
}

void DevServerProcess::setTokenLifetime(const QString &kind, int seconds)
{
    admin("POST", QStringLiteral("/__admin/token-lifetime"),
          {{QStringLiteral("kind"), kind}, {QStringLiteral("seconds"), seconds}});
}

void DevServerProcess::setDevicePolicy(const QJsonObject &policy)
{
    admin("POST", QStringLiteral("/__admin/devices"), policy);
}

QString DevServerProcess::addIdentityUser(const QString &email, const QString &password, const QString &displayName,
                                          bool disabled)
{
    return admin("POST", QStringLiteral("/__admin/identity-users"),
                 {{QStringLiteral("email"), email},
                  {QStringLiteral("password"), password},
                  {QStringLiteral("displayName"), displayName},
                  {QStringLiteral("disabled"), disabled}})
        .json()
        .value(QStringLiteral("uid"))
        .toString();
}

void DevServerProcess::addBackendAccount(const QString &email)
{
    admin("POST", QStringLiteral("/__admin/backend-accounts"), {{QStringLiteral("email"), email}});
}

QJsonArray DevServerProcess::requests(const QString &pathPrefix)
{
    return admin("GET", QStringLiteral("/__admin/requests?path=") + QString::fromLatin1(QUrl::toPercentEncoding(pathPrefix)))
        .json()
        .value(QStringLiteral("requests"))
        .toArray();
}

void DevServerProcess::clearRequests()
{
    admin("DELETE", QStringLiteral("/__admin/requests"));
}
