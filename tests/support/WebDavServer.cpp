/*
 * Runs rclone as a child process and learns from its output which address it serves on. start()
 * ends any earlier server, launches a new one and polls its output until the address appears, the
 * process ends or the time is up. The base URL is set only on success; on failure the reason is
 * kept for errorString().
 */
#include "support/WebDavServer.h"
#include "support/Wine.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {
constexpr int kStartTimeoutMs = 15 * 1000;
}

WebDavServerProcess::~WebDavServerProcess()
{
    stop();
}

bool WebDavServerProcess::start(const QString &rootDir, const QString &user, const QString &password,
                                const QString &basePath)
{
    stop();
    // With port 0 the real port is known only from the log. A directory cache time of zero lets
    // changes a test makes directly in the folder show up at once.
    QStringList arguments{QStringLiteral("serve"), QStringLiteral("webdav"), Wine::buildMachinePath(rootDir),
                          QStringLiteral("--addr"), QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--dir-cache-time"), QStringLiteral("0s")};
    if (!user.isEmpty())
        arguments << QStringLiteral("--user") << user << QStringLiteral("--pass") << password;
    if (!basePath.isEmpty())
        arguments << QStringLiteral("--baseurl") << basePath;

    m_process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the user's own rclone configuration out of the test.
    environment.insert(QStringLiteral("RCLONE_CONFIG"), QStringLiteral("/dev/null"));
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // CIRAVO_RCLONE names another rclone (the Windows tests under Wine start the build machine's).
    m_process->start(qEnvironmentVariable("CIRAVO_RCLONE", QStringLiteral("rclone")), arguments);
    if (!m_process->waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start rclone (scripts/deps installs it): ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    // rclone names its address in the log: "WebDav Server started on http://127.0.0.1:PORT/".
    static const QRegularExpression started(QStringLiteral("started on (http://127\\.0\\.0\\.1:\\d+)/"));
    // Collected over all reads, since the line with the address may arrive in pieces.
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartTimeoutMs && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(100);
        output += m_process->readAll();
        const QRegularExpressionMatch match = started.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_baseUrl = match.captured(1) + basePath;
            return true;
        }
    }
    m_error = QStringLiteral("rclone did not start: ") + QString::fromUtf8(output).right(2000);
    stop();
    return false;
}

void WebDavServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // Asks first and kills only after 5 seconds without an exit.
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
    m_baseUrl.clear();
}
