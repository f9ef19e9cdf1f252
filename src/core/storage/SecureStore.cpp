#include "core/storage/SecureStore.h"

#include <QCoroSignal>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<> run(QKeychain::Job *job)
{
    // Started from the event loop, once the wait below is listening for the end.
    QTimer::singleShot(0, job, [job] { job->start(); });
    co_await qCoro(job, &QKeychain::Job::finished);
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

QCoro::Task<SecureStore::Read> SecureStore::read(QString key) const
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    Read result;
    if (job->error() == QKeychain::NoError)
        result.value = job->textData();
    else if (job->error() != QKeychain::EntryNotFound)
        result.error = describe(*job);
    co_return result;
}

QCoro::Task<SecureStore::Status> SecureStore::write(QString key, QString value) const
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    co_return job->error() == QKeychain::NoError ? QString() : describe(*job);
}

QCoro::Task<SecureStore::Status> SecureStore::remove(QString key) const
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    const bool gone = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    co_return gone ? QString() : describe(*job);
}
