#include "core/storage/PrivateFiles.h"

#include "core/platform/DiskSync.h"
#include "core/platform/OwnerOnlyAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>


namespace PrivateFiles {

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

bool makePrivateDir(const QString &path, QString *error)
{
    if (!QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    return OwnerOnlyAccess::restrict(path, OwnerOnlyAccess::Kind::Folder, error);
}

bool write(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile out(path);
    // The new content goes to a temporary file beside `path`; it is made owner-only before the
    // first byte is written, and the rename of commit() keeps that mode.
    const bool written = out.open(QIODevice::WriteOnly) && out.setPermissions(kOwnerOnly)
        && out.write(data) == data.size() && out.commit();
    if (!written) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        out.cancelWriting();
        return false;
    }
    // Unix kept the mode through the rename; Windows gives the new file its folder's access list,
    // which is the owner's alone only inside a private folder.
    if (!OwnerOnlyAccess::restrict(path, OwnerOnlyAccess::Kind::File, error))
        return false;
    DiskSync::folder(QFileInfo(path).absolutePath());
    return true;
}

} // namespace PrivateFiles
