/*
 * Writes queued pieces to a file on one thread: write() appends under the mutex, run() takes the
 * pieces in order, and close() lets the queue empty before the sync and the answer. After the
 * first failure, later pieces are taken off the queue unwritten, so the pending count still falls.
 * Callbacks reach the owner's thread through queued calls.
 */
#include "core/utils/BackgroundFileWriter.h"

#include "core/utils/OneShot.h"

#include <QFile>
#include <QMetaObject>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {

// Makes written data durable before the file is renamed into place: a crash right after the
// rename must not leave an empty or short copy under the final name.
bool syncToDisk(QFile &file)
{
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return true;
#endif
}

// A short write is tried again for the rest, so that the system names the cause (a full disk
// answers the second write with "No space left on device").
bool writeAll(QFile &file, const QByteArray &piece)
{
    qint64 done = 0;
    while (done < piece.size()) {
        const qint64 written = file.write(piece.constData() + done, piece.size() - done);
        // Zero counts as a failure too, or the loop could spin without progress.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

BackgroundFileWriter::BackgroundFileWriter(QString path, qint64 keepBytes, QObject *parent)
    : QObject(parent)
{
    // Started in the body, once every member exists, because run() uses the mutex and the flags at
    // once.
    m_thread = std::thread([this, path, keepBytes] { run(path, keepBytes); });
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // The members must outlive run(), so this waits for the piece in progress.
    m_thread.join();
}

void BackgroundFileWriter::write(QByteArray piece)
{
    if (piece.isEmpty())
        return;
    // Counted before it is queued, so that run() cannot subtract a piece not yet added.
    m_pending += piece.size();
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(piece));
    }
    m_wake.notify_one();
    if (!ready())
        m_ownerWaits = true;
}

std::optional<QString> BackgroundFileWriter::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void BackgroundFileWriter::fail(const QString &reason)
{
    std::lock_guard lock(m_mutex);
    if (!m_failure)
        m_failure = reason;
}

QCoro::Task<std::optional<QString>> BackgroundFileWriter::close()
{
    OneShot<std::optional<QString>> closed;
    m_onClosed = [closed](std::optional<QString> failure) mutable { closed.resolve(std::move(failure)); };
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    co_return co_await closed;
}

void BackgroundFileWriter::run(QString path, qint64 keepBytes)
{
    QFile file(path);
    // ReadWrite keeps the existing content. With keepBytes 100, a file of 150 bytes loses its last
    // 50 and writing goes on at 100; one of 80 is refused.
    const QIODevice::OpenMode mode = keepBytes > 0 ? QIODevice::ReadWrite : (QIODevice::WriteOnly | QIODevice::Truncate);
    // Unbuffered, so that errors show at the write itself and no data waits in QFile when the file
    // is synced.
    if (!file.open(mode | QIODevice::Unbuffered))
        fail(file.errorString());
    else if (keepBytes > 0 && (file.size() < keepBytes || !file.resize(keepBytes) || !file.seek(keepBytes)))
        fail(file.size() < keepBytes ? QStringLiteral("the partial file is shorter than expected") : file.errorString());

    for (;;) {
        QByteArray piece;
        bool closing = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_closing || !m_queue.empty(); });
            if (m_stopping)
                return;
            // The queue comes before m_closing: closing ends the loop only once every queued piece
            // has been taken.
            if (!m_queue.empty()) {
                piece = std::move(m_queue.front());
                m_queue.pop_front();
            } else {
                closing = m_closing;
            }
        }
        if (closing)
            break;
        if (!failure() && !writeAll(file, piece))
            fail(file.errorString());
        m_pending -= piece.size();
        // The exchange clears the flag, so one wait brings one call, however many pieces follow.
        if (ready() && m_ownerWaits.exchange(false)) {
            QMetaObject::invokeMethod(this, [this] {
                if (onDrained)
                    onDrained();
            }, Qt::QueuedConnection);
        }
    }

    if (file.isOpen() && !failure() && !syncToDisk(file))
        fail(QStringLiteral("the file could not be flushed to the disk"));
    file.close();
    if (!failure() && file.error() != QFileDevice::NoError)
        fail(file.errorString());
    QMetaObject::invokeMethod(this, [this, failure = failure()] {
        if (m_onClosed)
            std::exchange(m_onClosed, nullptr)(failure);
    }, Qt::QueuedConnection);
}
