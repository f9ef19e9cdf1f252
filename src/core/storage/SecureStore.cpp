#include "core/storage/SecureStore.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecureStore, "ciravo.securestore")

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

// Windows' credential store names an entry with one name for the whole user, and the keychain
// library leaves the service out of it there: the service becomes part of the name, so that each
// profile keeps entries of its own and no other program's entry of the same name is read or
// overwritten. Elsewhere the service is a field of the entry already.
QString entryName(const QString &service, const QString &key)
{
#ifdef Q_OS_WIN
    return service + QLatin1Char('/') + key;
#else
    Q_UNUSED(service);
    return key;
#endif
}

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(entryName(service, key));
    return job;
}

// One keyring serves every service name of the process: once a call of any of them timed out, the
// others would wait as long.
bool g_answering = true;

QString notAnswering()
{
    return QStringLiteral("the secure store did not answer within %1 s").arg(SecureStore::kAnswerTimeout.count() / 1000);
}

enum class Outcome { ended, timedOut, notTried };

// Runs the job, unless the store already does not answer.
QCoro::Task<Outcome> run(QKeychain::Job *job)
{
    if (!g_answering)
        co_return Outcome::notTried;
    // Started from the event loop, once the wait below is listening for the end.
    QTimer::singleShot(0, job, [job] { job->start(); });
    if (co_await qCoro(job, &QKeychain::Job::finished, SecureStore::kAnswerTimeout))
        co_return Outcome::ended;
    co_return Outcome::timedOut;
}

// A job that timed out is left to end by itself (its call is still under way in the keyring's
// library and cannot be taken back); it then deletes itself and marks the store as answering.
template<typename JobType>
void abandon(std::unique_ptr<JobType, JobDeleter> job)
{
    if (g_answering) {
        g_answering = false;
        qCWarning(lcSecureStore).noquote() << "[SecureStore] ⚠️" << notAnswering()
                                           << "- secrets go to the owner-only preferences file until it answers";
    }
    JobType *left = job.release();
    left->setAutoDelete(true);
    QObject::connect(left, &QKeychain::Job::finished, [] {
        if (!g_answering)
            qCInfo(lcSecureStore) << "[SecureStore] the secure store answers again";
        g_answering = true;
    });
}

// Whether the job ended; when not, it is abandoned or was never started.
template<typename JobType>
QCoro::Task<bool> ended(std::unique_ptr<JobType, JobDeleter> &job)
{
    const Outcome outcome = co_await run(job.get());
    if (outcome == Outcome::timedOut)
        abandon(std::move(job));
    co_return outcome == Outcome::ended;
}

QString describe(const QKeychain::Job &job)
{
    const QString text = job.errorString();
    return text.isEmpty() ? QStringLiteral("secure store error %1").arg(int(job.error())) : text;
}

} // namespace

SecureStore::SecureStore(QString service)
    : m_service(std::move(service))
{
}

bool SecureStore::isAnswering()
{
    return g_answering;
}

QCoro::Task<SecureStore::Read> SecureStore::read(QString key) const
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    Read result;
    if (!co_await ended(job))
        result.error = notAnswering();
    else if (job->error() == QKeychain::NoError)
        result.value = job->textData();
    else if (job->error() != QKeychain::EntryNotFound)
        result.error = describe(*job);
    co_return result;
}

QCoro::Task<SecureStore::Status> SecureStore::write(QString key, QString value) const
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    if (!co_await ended(job))
        co_return notAnswering();
    co_return job->error() == QKeychain::NoError ? QString() : describe(*job);
}

QCoro::Task<SecureStore::Status> SecureStore::remove(QString key) const
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    if (!co_await ended(job))
        co_return notAnswering();
    const bool gone = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    co_return gone ? QString() : describe(*job);
}
