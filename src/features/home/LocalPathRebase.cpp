#include "features/home/LocalPathRebase.h"

#include "features/home/LibraryStorage.h"

namespace LocalPathRebase {

namespace {
QString joined(const QString &dir, QStringView rest)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + rest.toString();
    return dir + QLatin1Char('/') + rest.toString();
}
} // namespace

QString path(const QString &p, const QString &documentsDir)
{
    if (p.isEmpty() || p.startsWith(QLatin1String("http")) || documentsDir.isEmpty())
        return p;
    const QString folderMarker = LibraryStorage::kLibraryFolderName + QLatin1Char('/');
    const qsizetype folder = p.indexOf(folderMarker);
    if (folder >= 0)
        return joined(documentsDir, QStringView(p).mid(folder));
    static const QString documentsMarker = QStringLiteral("/Documents/");
    const qsizetype documents = p.indexOf(documentsMarker);
    if (documents >= 0)
        return joined(documentsDir, QStringView(p).mid(documents + documentsMarker.size()));
    return p;
}

MediaFile file(const MediaFile &f, const QString &documentsDir)
{
    const QString newPath = path(f.path, documentsDir);
    std::optional<QString> newCover;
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
