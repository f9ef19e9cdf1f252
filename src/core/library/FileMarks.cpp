/*
 * Hands each read or save to the library thread as a lambda that works on the database there
 * through LibraryRows. The lambdas own copies of their arguments, because they can run after the
 * caller's variables are gone.
 */
#include "core/library/FileMarks.h"

#include "core/library/LibraryRows.h"
#include "core/library/LibraryThread.h"

namespace FileMarks {

QCoro::Task<std::optional<double>> position(LibraryThread *library, QString fileName)
{
    return library->call([fileName](LibraryDatabase &db) { return LibraryRows::position(db, fileName); });
}

QCoro::Task<QHash<QString, ReadingProgress>> progressOf(LibraryThread *library, QStringList fileNames)
{
    return library->call([fileNames](LibraryDatabase &db) {
        return db.read([&] { return LibraryRows::progressOf(db, fileNames); });
    });
}

void save(LibraryThread *library, const QString &fileName, double seconds, const std::optional<ReadingProgress> &progress)
{
    // The progress becomes text before posting, so the lambda carries a finished string.
    library->post([fileName, seconds, text = progress ? progress->toJsonString() : QString()](LibraryDatabase &db) {
        db.write([&] {
            LibraryRows::setPosition(db, fileName, seconds);
            // Without progress only the position is written, and progress stored earlier for this
            // file stays.
            if (!text.isEmpty())
                LibraryRows::setProgressText(db, fileName, text);
        });
    });
}

} // namespace FileMarks
