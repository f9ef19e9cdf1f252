#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes pieces of data to one file on a thread of its own, so that a slow or full disk never
// holds up the interface thread. The owner hands over pieces as they come and checks ready()
// before handing more: at most a few megabytes wait in memory.
//
//   BackgroundFileWriter writer(path, 0);   // created (or emptied) on the writer's thread
//   writer.write(piece);                    // queued
//   if (!writer.ready()) ...                // wait for onDrained
//   const auto failure = co_await writer.close();   // everything on disk, or why not
class BackgroundFileWriter : public QObject {
    Q_OBJECT
public:
    // Opens `path` for writing, keeping its first `keepBytes` bytes (a file shorter than that, or
    // missing, is refused) and writing after them; with 0 the file is created or emptied.
    BackgroundFileWriter(QString path, qint64 keepBytes, QObject *parent = nullptr);
    // Stops the thread after the piece being written; what is still queued is dropped.
    ~BackgroundFileWriter() override;

    void write(QByteArray piece);
    // Whether fewer bytes than the limit are waiting.
    bool ready() const { return m_pending.load() < kMaxPending; }
    // The first failure to open or write, as the system describes it.
    std::optional<QString> failure() const;
    // Called on the owner's thread once waiting bytes fall below the limit after ready() was false.
    std::function<void()> onDrained;

    // Writes what is queued, flushes it to the disk and closes the file. Answers the first failure.
    QCoro::Task<std::optional<QString>> close();

    static constexpr qint64 kMaxPending = 4 * 1024 * 1024;

private:
    void run(QString path, qint64 keepBytes);
    void fail(const QString &reason);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_queue;
    bool m_closing = false;
    bool m_stopping = false;
    std::optional<QString> m_failure;
    std::atomic<qint64> m_pending{0};
    std::atomic<bool> m_ownerWaits{false};
    std::function<void(std::optional<QString>)> m_onClosed; // set by close(), called on the owner's thread
    std::thread m_thread;
};
