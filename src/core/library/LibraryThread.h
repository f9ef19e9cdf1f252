#pragma once

#include "core/library/LibraryDatabase.h"
#include "core/utils/OneShot.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>

class PreferencesStore;
class QThread;

// The library's store as the running program uses it: every read and write runs on a thread of
// its own, one after the other in the order they were asked for (so a read sees every write asked
// for before it), and results come back to the asking thread's event loop. Nothing waits on the
// disk on the interface thread. Before the first job, a library that earlier versions kept in the
// preferences store is moved in (see LegacyLibraryMove).
class LibraryThread : public QObject {
    Q_OBJECT
public:
    // `legacyPreferences`: where earlier versions kept the library; may be null.
    LibraryThread(QString filePath, PreferencesStore *legacyPreferences, QObject *parent = nullptr);
    // Runs the jobs already asked for, then ends the thread.
    ~LibraryThread() override;

    const QString &filePath() const { return m_filePath; }

    // Runs `work(db)` on the store's thread and answers its result; throws LibraryDatabaseError
    // when the store cannot be opened or the work throws.
    template <typename Work>
    QCoro::Task<std::invoke_result_t<Work, LibraryDatabase &>> call(Work work)
    {
        using Result = std::invoke_result_t<Work, LibraryDatabase &>;
        using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
        OneShot<std::variant<Stored, QString>> done;
        QPointer<QObject> home(this);
        enqueue([done, home, work = std::move(work)](LibraryDatabase *db, const QString &openError) mutable {
            std::variant<Stored, QString> outcome;
            if (!db) {
                outcome = openError;
            } else {
                try {
                    if constexpr (std::is_void_v<Result>) {
                        work(*db);
                        outcome = std::monostate{};
                    } else {
                        outcome = work(*db);
                    }
                } catch (const std::exception &e) {
                    outcome = QString::fromUtf8(e.what());
                }
            }
            // The one-shot value is only ever touched on the asking thread.
            QMetaObject::invokeMethod(
                home.data() ? home.data() : QCoreApplication::instance(),
                [done, outcome = std::move(outcome)]() mutable { done.resolve(std::move(outcome)); },
                Qt::QueuedConnection);
        });
        return awaitOutcome<Result>(done);
    }

    // Runs `work(db)` on the store's thread without waiting for it; a failure is logged. Nothing
    // when the store is read-only.
    void post(std::function<void(LibraryDatabase &)> work);

    // Changes are no longer written (nor is a library moved in): for a program that only looks at
    // the store of a data dir another program of the same data dir writes.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // Blocks until every job asked for so far has run. For shutdown, command-line runs and tests.
    void waitForIdle();

private:
    template <typename Result, typename Outcome>
    static QCoro::Task<Result> awaitOutcome(OneShot<Outcome> done)
    {
        Outcome outcome = co_await done;
        if (const QString *error = std::get_if<QString>(&outcome))
            throw LibraryDatabaseError(error->toStdString());
        if constexpr (!std::is_void_v<Result>)
            co_return std::move(std::get<0>(outcome));
    }

    using Job = std::function<void(LibraryDatabase *db, const QString &openError)>;
    void enqueue(Job job);
    void moveLegacyLibraryFirst();

    QString m_filePath;
    QPointer<PreferencesStore> m_legacyPreferences;
    bool m_legacyChecked = false;
    bool m_readOnly = false;
    QThread *m_thread;
    QObject *m_worker; // lives on m_thread
    struct State;
    std::shared_ptr<State> m_state; // touched only on m_thread
};
