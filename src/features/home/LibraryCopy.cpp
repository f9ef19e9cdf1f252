/*
 * Copies a file into a folder under the first free numbered name, or settles on a file already
 * there with the same bytes. place() walks the names in order, sameContent() decides whether a
 * taken name already holds the source, and copyFile() does the writing. Failures travel back as
 * text, an empty text meaning success. A `Progress` is shared with the caller through atomics: the
 * copy adds to its byte counts and reads its cancel flag between blocks.
 */
#include "features/home/LibraryCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LibraryCopy {
namespace {
constexpr qint64 kBlock = 4 * 1024 * 1024;
constexpr int kMaxNumberedNames = 9999;

// "Name (n).ext" for n > 1; the name itself for n == 1.
QString numberedName(const QString &name, int n)
{
    if (n == 1)
        return name;
    // Only a dot after the first character starts an extension: for n = 2, "a.tar.gz" becomes
    // "a.tar (2).gz" and ".cfg" becomes ".cfg (2)".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return stem + QStringLiteral(" (%1)").arg(n) + extension;
}

QString copyFile(const QString &source, const QString &destination, Progress *progress)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // Written under a temporary name and renamed when complete: an interrupted copy never looks
    // like a finished one.
    const QString partial = destination + QStringLiteral(".part");
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return out.errorString();
    if (progress)
        progress->totalBytes = in.size();
    QByteArray buffer;
    while (!in.atEnd()) {
        if (progress && progress->cancelled) {
            out.remove();
            return QStringLiteral("cancelled");
        }
        buffer = in.read(kBlock);
        // An empty block alone is no failure, so the file's error state decides.
        if (buffer.isEmpty() && in.error() != QFile::NoError) {
            out.remove();
            return in.errorString();
        }
        if (out.write(buffer) != buffer.size()) {
            const QString error = out.errorString();
            out.remove();
            return error;
        }
        if (progress)
            progress->copiedBytes += buffer.size();
    }
    out.close();
    // QFile::rename refuses an existing destination, so a file that took the name during the copy
    // is kept and the copy fails instead.
    if (!QFile::rename(partial, destination)) {
        QFile::remove(partial);
        return QStringLiteral("cannot rename the copy to ") + destination;
    }
    return {};
}
} // namespace

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(kBlock) != fb.read(kBlock))
            return false;
    }
    return true;
}

Placed place(const QString &source, const QString &folder, Progress *progress)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile())
        return {{}, QStringLiteral("not a readable file")};
    // The folder must exist before the next step, since canonicalFilePath() is empty for a missing
    // path.
    if (!QDir().mkpath(folder))
        return {{}, QStringLiteral("cannot create the folder ") + folder};
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (sourceInfo.canonicalPath() == canonicalFolder)
        return {QDir(folder).filePath(sourceInfo.fileName()), {}};

    const QString name = sourceInfo.fileName();
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const QString candidate = QDir(folder).filePath(numberedName(name, n));
        const QFileInfo existing(candidate);
        if (!existing.exists()) {
            const QString error = copyFile(source, candidate, progress);
            return error.isEmpty() ? Placed{candidate, {}} : Placed{{}, error};
        }
        // The sizes are compared first, so that only files of equal length are read through.
        if (existing.isFile() && existing.size() == sourceInfo.size() && sameContent(source, candidate))
            return {candidate, {}};
    }
    return {{}, QStringLiteral("no free name for ") + name};
}

} // namespace LibraryCopy
