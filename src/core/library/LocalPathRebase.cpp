#include "core/library/LocalPathRebase.h"

#include "core/library/LibraryStorage.h"

#include <optional>

namespace LocalPathRebase {

namespace {
QString joined(const QString &dir, QStringView rest)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + rest.toString();
    return dir + QLatin1Char('/') + rest.toString();
}


// A part taken over from another device's path that climbs out of where it is put.
bool climbsOut(QStringView rest)
{
    for (const QStringView segment : rest.tokenize(u'/')) {
        for (const QStringView piece : segment.tokenize(u'\\')) {
            if (piece == QLatin1String(".."))
                return true;
        }
    }
    return false;
}

bool isInside(const QString &p, const QString &dir)
{
    if (!p.startsWith(dir))
        return false;
    return p.size() == dir.size() || dir.endsWith(QLatin1Char('/')) || p.at(dir.size()) == QLatin1Char('/');
}

// "webdav:", "fshare:file:" and the like: a letter, then at least one letter, digit or "_+.-", then
// a colon. A drive letter ("C:") is a single letter. Written out rather than as a pattern: it runs
// for every path of the library when it is read.
bool hasHostPrefix(const QString &p)
{
    const auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    const auto isSchemeChar = [&](QChar c) {
        return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'+' || c == u'.' || c == u'-';
    };
    if (p.isEmpty() || !isLetter(p.front()))
        return false;
    qsizetype i = 1;
    while (i < p.size() && isSchemeChar(p.at(i)))
        ++i;
    return i >= 2 && i < p.size() && p.at(i) == u':';
}

} // namespace

QString path(const QString &p, const QString &documentsDir)
{
    if (p.isEmpty() || p.startsWith(QLatin1String("http")) || documentsDir.isEmpty() || hasHostPrefix(p))
        return p;
    // Already in this device's folder: the markers may also be part of the folder's own path.
    if (isInside(p, documentsDir))
        return p;
    std::optional<QStringView> rest;
    static const QString folderMarker = LibraryStorage::kLibraryFolderName + QLatin1Char('/');
    static const QString documentsMarker = QStringLiteral("/Documents/");
    if (const qsizetype folder = p.indexOf(folderMarker); folder >= 0)
        rest = QStringView(p).mid(folder);
    else if (const qsizetype documents = p.indexOf(documentsMarker); documents >= 0)
        rest = QStringView(p).mid(documents + documentsMarker.size());
    // A part with ".." would lead out of the documents folder: such a path stays as it came.
    if (!rest || climbsOut(*rest))
        return p;
    return joined(documentsDir, *rest);
}

std::optional<MediaFile> movedFile(const MediaFile &f, const QString &documentsDir)
{
    // A back-end file server's path is a path on that server, not on a device.
    const bool onServer = f.serverKey && !f.serverKey->isEmpty();
    const QString newPath = onServer ? f.path : path(f.path, documentsDir);
    std::optional<QString> newCover;
    if (f.coverPath)
        newCover = path(*f.coverPath, documentsDir);
    if (newPath == f.path && newCover == f.coverPath)
        return std::nullopt;
    return f.copyWith({.path = newPath, .coverPath = newCover, .sourceCode = {}});
}

std::optional<MediaGroup> movedGroup(const MediaGroup &g, const QString &documentsDir)
{
    if (!g.coverPath)
        return std::nullopt;
    const QString newCover = path(*g.coverPath, documentsDir);
    if (newCover == *g.coverPath)
        return std::nullopt;
    MediaGroup::Changes changes;
    changes.coverPath = newCover;
    return g.copyWith(changes);
}

MediaFile file(const MediaFile &f, const QString &documentsDir)
{
    return movedFile(f, documentsDir).value_or(f);
}

} // namespace LocalPathRebase
