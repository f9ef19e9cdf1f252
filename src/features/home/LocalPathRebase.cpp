/*
 * Moves paths that lead into the library folder or a Documents folder over to the documents folder
 * the caller names. One function finds a known folder name in the string and puts the rest behind
 * the new folder; the record functions apply it to a film's or a group's paths and return the
 * record unchanged when no path moved.
 */
#include "features/home/LocalPathRebase.h"

#include "features/home/LibraryStorage.h"

#include <QRegularExpression>

namespace LocalPathRebase {

namespace {
QString joined(const QString &dir, QStringView rest)
{
    // Exactly one slash separates the two parts, whether or not the folder came with one.
    if (dir.endsWith(QLatin1Char('/')))
        return dir + rest.toString();
    return dir + QLatin1Char('/') + rest.toString();
}


// "webdav:", "fshare:file:" and the like; a drive letter ("C:") is a single letter.
bool hasHostPrefix(const QString &p)
{
    static const QRegularExpression prefix(QStringLiteral("^[A-Za-z][A-Za-z0-9_+.-]+:"));
    return prefix.match(p).hasMatch();
}

} // namespace

QString path(const QString &p, const QString &documentsDir)
{
    if (p.isEmpty() || p.startsWith(QLatin1String("http")) || documentsDir.isEmpty() || hasHostPrefix(p))
        return p;
    const QString folderMarker = LibraryStorage::kLibraryFolderName + QLatin1Char('/');
    const qsizetype folder = p.indexOf(folderMarker);
    // The search starts at the folder name, so the name stays in the result. If the folder were
    // called Lib, "/old/Documents/Lib/a.mkv" under "/new/Documents" becomes
    // "/new/Documents/Lib/a.mkv".
    if (folder >= 0)
        return joined(documentsDir, QStringView(p).mid(folder));
    static const QString documentsMarker = QStringLiteral("/Documents/");
    const qsizetype documents = p.indexOf(documentsMarker);
    // Here the marker itself is dropped: in "/old/Documents/x/a.mkv" it starts at 4 and is 11
    // long, so the rest from 15 on is "x/a.mkv".
    if (documents >= 0)
        return joined(documentsDir, QStringView(p).mid(documents + documentsMarker.size()));
    return p;
}

MediaFile file(const MediaFile &f, const QString &documentsDir)
{
    // A back-end file server's path is a path on that server, not on a device.
    const bool onServer = f.serverKey && !f.serverKey->isEmpty();
    const QString newPath = onServer ? f.path : path(f.path, documentsDir);
    std::optional<QString> newCover;
    // The cover is rebased even when the film itself lies on a server.
    if (f.coverPath)
        newCover = path(*f.coverPath, documentsDir);
    if (newPath == f.path && newCover == f.coverPath)
        return f;
    return f.copyWith({.path = newPath, .coverPath = newCover, .sourceCode = {}});
}

MediaGroup group(const MediaGroup &g, const QString &documentsDir)
{
    if (!g.coverPath)
        return g;
    const QString newCover = path(*g.coverPath, documentsDir);
    if (newCover == *g.coverPath)
        return g;
    MediaGroup::Changes changes;
    changes.coverPath = newCover;
    return g.copyWith(changes);
}

} // namespace LocalPathRebase
