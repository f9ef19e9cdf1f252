/*
 * Gives a test its services on a temporary profile that outlives restarts, and collects log lines
 * while a LogCapture exists. Qt's message handler is a plain function, so it reaches the current
 * capture through globals guarded by one mutex.
 */
#include "support/TestSupport.h"

#include "core/storage/PreferencesStore.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMutex>

TestContainer::TestContainer(AppSettings settings)
    : m_settings(std::move(settings))
{
    Q_ASSERT(m_dataDir.isValid());
    QDir().mkpath(documentsDir());
    restart();
}

TestContainer::~TestContainer()
{
    m_container.reset();
}

void TestContainer::restart()
{
    if (m_container)
        m_container->preferences()->flush();
    // The old container must go before the new one is built; assigning alone would construct the
    // second while the first still had the same data dir open.
    m_container.reset();
    m_container = std::make_unique<TestedServices>(m_settings, AppPaths(dataDir(), documentsDir()));
}

namespace {
QMutex g_logMutex;
QStringList *g_logLines = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The inner scope releases the mutex before the message is passed on, so the previous
        // handler runs without it.
        QMutexLocker lock(&g_logMutex);
        if (g_logLines)
            g_logLines->append(QString::fromLatin1(context.category ? context.category : "default")
                               + QLatin1String(": ") + message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

struct LogCapture::State {
    QStringList lines;
};

LogCapture::LogCapture()
    : m_state(std::make_unique<State>())
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
    QMutexLocker lock(&g_logMutex);
    g_logLines = &m_state->lines;
    g_previousHandler = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture()
{
    QMutexLocker lock(&g_logMutex);
    qInstallMessageHandler(g_previousHandler);
    g_logLines = nullptr;
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_logMutex);
    return m_state->lines;
}

bool LogCapture::contains(const QString &needle) const
{
    // Searches a copy taken under the lock, so logging from other threads is not held up
    // meanwhile.
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.contains(needle))
            return true;
    }
    return false;
}
