#include "core/library/LibraryThread.h"

#include "core/library/LegacyLibraryMove.h"
#include "core/storage/PreferencesStore.h"

#include <QLoggingCategory>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QThread>

Q_LOGGING_CATEGORY(lcLibraryThread, "ciravo.library")

struct LibraryThread::State {
    QString filePath;
    std::unique_ptr<LibraryDatabase> db;
    QString openError;
    bool tried = false;

    LibraryDatabase *open()
    {
        if (!tried) {
            tried = true;
            try {
                db = std::make_unique<LibraryDatabase>(filePath);
            } catch (const std::exception &e) {
                openError = QString::fromUtf8(e.what());
                qCWarning(lcLibraryThread).noquote() << "[Library]" << openError;
            }
        }
        return db.get();
    }
};

LibraryThread::LibraryThread(QString filePath, PreferencesStore *legacyPreferences, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_legacyPreferences(legacyPreferences)
    , m_thread(new QThread)
    , m_worker(new QObject)
    , m_state(std::make_shared<State>())
{
    m_state->filePath = m_filePath;
    // Qt's loader of SQL driver plugins is an object of the thread that first asks for a driver.
    // Asked here, it belongs to the thread that makes the store, not to the store's own thread, which
    // ends before the program does: a loader left to an ended thread kept Windows test programs
    // (under Wine) from ever exiting.
    QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
    m_thread->setObjectName(QStringLiteral("library store"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

LibraryThread::~LibraryThread()
{
    // The last job closes the store on its own thread; the jobs before it run first.
    QMetaObject::invokeMethod(
        m_worker,
        [state = m_state] {
            state->db.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    delete m_worker; // its thread has ended
    delete m_thread;
}

void LibraryThread::moveLegacyLibraryFirst()
{
    if (m_legacyChecked)
        return;
    m_legacyChecked = true;
    if (!m_legacyPreferences || m_readOnly)
        return;
    const LegacyLibraryMove::Snapshot snapshot = LegacyLibraryMove::take(*m_legacyPreferences);
    if (snapshot.isEmpty())
        return;
    QPointer<PreferencesStore> prefs = m_legacyPreferences;
    QPointer<QObject> home(this);
    enqueue([snapshot, prefs, home](LibraryDatabase *db, const QString &) {
        if (!db)
            return; // the keys stay where they are
        try {
            if (LegacyLibraryMove::moveInto(*db, snapshot))
                qCInfo(lcLibraryThread).noquote() << "[Library] moved the library out of the preferences into" << db->filePath();
        } catch (const std::exception &e) {
            qCWarning(lcLibraryThread).noquote() << "[Library] moving the library out of the preferences failed:" << e.what();
            return;
        }
        // Committed: the keys may leave the preferences.
        QMetaObject::invokeMethod(
            home.data() ? home.data() : QCoreApplication::instance(),
            [snapshot, prefs] {
                if (prefs)
                    LegacyLibraryMove::forget(*prefs, snapshot);
            },
            Qt::QueuedConnection);
    });
}

void LibraryThread::enqueue(Job job)
{
    moveLegacyLibraryFirst();
    QMetaObject::invokeMethod(
        m_worker, [state = m_state, job = std::move(job)] { job(state->open(), state->openError); }, Qt::QueuedConnection);
}

void LibraryThread::post(std::function<void(LibraryDatabase &)> work)
{
    if (m_readOnly)
        return;
    enqueue([work = std::move(work)](LibraryDatabase *db, const QString &openError) {
        if (!db) {
            qCWarning(lcLibraryThread).noquote() << "[Library] a change was not saved:" << openError;
            return;
        }
        try {
            work(*db);
        } catch (const std::exception &e) {
            qCWarning(lcLibraryThread).noquote() << "[Library] a change was not saved:" << e.what();
        }
    });
}

void LibraryThread::waitForIdle()
{
    QSemaphore done;
    QMetaObject::invokeMethod(m_worker, [&done] { done.release(); }, Qt::QueuedConnection);
    done.acquire();
}
