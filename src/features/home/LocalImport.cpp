/*
 * Copies chosen video files into the library folder one after another and answers a record for
 * each one that arrived. The copying runs as background work that shares a progress object with
 * this class, while a timer regularly tells listeners to read the progress again.
 */
#include "features/home/LocalImport.h"

#include "core/utils/InBackground.h"
#include "core/utils/VideoFormat.h"
#include "features/home/IntakeRules.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcImport, "ciravo.home.import")

LocalImport::LocalImport(QString libraryFolder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(libraryFolder))
{
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &LocalImport::progressChanged);
}

LocalImport::~LocalImport()
{
    // The work shares ownership of this object, so the flag can still be read after the importer
    // is gone.
    if (m_progress)
        m_progress->cancelled = true;
}

double LocalImport::fraction() const
{
    // Avoids dividing by zero while no total is known. Otherwise 50 of 200 bytes gives 0.25,
    // counted for the current file only.
    if (!m_progress || m_progress->totalBytes <= 0)
        return 0;
    return double(m_progress->copiedBytes) / double(m_progress->totalBytes);
}

QCoro::Task<QList<MediaFile>> LocalImport::copyAll(QStringList paths)
{
    // The importer may be destroyed while a copy is awaited, so the coroutine keeps this guard and
    // its own copy of the folder.
    QPointer<LocalImport> self(this);
    const QString folder = m_folder;
    QList<MediaFile> made;
    m_running = true;
    Q_EMIT runningChanged();
    m_poll.start();
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        const auto format = VideoFormatParsing::toVideoFormat(IntakeRules::extensionOf(name));
        if (!format || IntakeRules::extensionOf(name).isEmpty())
            continue;
        auto progress = std::make_shared<LibraryCopy::Progress>();
        m_progress = progress;
        m_currentName = name;
        Q_EMIT progressChanged();
        // Captures by value only, never the importer itself.
        auto work = [path, folder, progress] {
            LibraryCopy::Placed placed = LibraryCopy::place(path, folder, progress.get());
            const qint64 size = placed.path.isEmpty() ? 0 : QFileInfo(placed.path).size();
            return std::make_pair(placed, size);
        };
        const auto [placed, size] = co_await inBackground(work);
        // Must come before any member is touched; the records made so far are still answered.
        if (!self)
            co_return made;
        if (placed.path.isEmpty()) {
            qCWarning(lcImport).noquote() << "[Ciravo] import failed for " + path + ": " + placed.error;
            continue;
        }
        made.append(IntakeRules::fileRecord(QFileInfo(placed.path).fileName(), placed.path, size, *format,
                                            QDateTime::currentDateTime()));
    }
    m_poll.stop();
    m_progress.reset();
    m_currentName.clear();
    m_running = false;
    Q_EMIT progressChanged();
    Q_EMIT runningChanged();
    co_return made;
}
