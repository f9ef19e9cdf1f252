#include "core/config/AppPaths.h"

#include "core/platform/LocalPeer.h"
#include "core/platform/OwnerOnlyAccess.h"
#include "core/storage/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

AppPaths::AppPaths(QString dataDir, QString documentsDir)
    : m_dataDir(resolveDataDir(dataDir))
    , m_documentsDir(documentsDir.isEmpty() ? resolveDocumentsDir(m_dataDir) : documentsDir)
{
    // It holds the preferences store, which can hold secrets: the owner's alone.
    PrivateFiles::makePrivateDir(m_dataDir);
}

QString AppPaths::preferencesFile() const
{
    return m_dataDir + QStringLiteral("/preferences.json");
}

QString AppPaths::libraryFile() const
{
    return m_dataDir + QStringLiteral("/library.sqlite");
}

static QString dirDigest(const QString &dir)
{
#ifdef Q_OS_WIN
    // Windows' file names ignore case: "C:/Users/A/Ciravo" and "c:/users/a/ciravo" are one folder.
    const QByteArray canonical = QFileInfo(dir).absoluteFilePath().toLower().toUtf8();
#else
    const QByteArray canonical = QFileInfo(dir).absoluteFilePath().toUtf8();
#endif
    return QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha1).toHex().left(12));
}

QString AppPaths::secureStoreService() const
{
    const QString standard = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath();
    if (QFileInfo(m_dataDir).absoluteFilePath() == standard)
        return QStringLiteral("Ciravo");
    return QStringLiteral("Ciravo-") + dirDigest(m_dataDir);
}

#ifdef Q_OS_UNIX
// The longest path of a local socket: sockaddr_un holds 108 bytes on Linux, 104 elsewhere, with the
// final zero.
constexpr qsizetype kMaxSocketPath = 103;

// A folder only this user can enter (so that no other user can take the socket's name first) and
// short enough for the socket's path, whatever the data dir's: the user's runtime folder, else a
// folder of this user in the temporary folder. The data dir's own folder comes last: when even
// that path is too long, listening fails and the window refuses to start (see DeepLinkIntake).
static QString instanceSocketFolder(const QString &dataDir, qsizetype nameBytes)
{
    const auto fits = [nameBytes](const QString &folder) {
        return QFile::encodeName(folder).size() + 1 + nameBytes <= kMaxSocketPath;
    };
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (fits(runtime) && OwnerOnlyAccess::isOwnPrivateFolder(runtime))
        return runtime;
    const QString folderName = QStringLiteral("/ciravo-") + LocalPeer::currentUser();
    for (const QString &temporary : {QDir::tempPath(), QStringLiteral("/tmp")}) {
        const QString folder = temporary + folderName;
        if (!fits(folder))
            continue;
        OwnerOnlyAccess::createFolder(folder); // one that exists must pass the check below
        if (OwnerOnlyAccess::isOwnPrivateFolder(folder))
            return folder;
    }
    const QString own = dataDir + QStringLiteral("/run");
    PrivateFiles::makePrivateDir(own);
    return own;
}
#endif

QString AppPaths::instanceSocketName() const
{
#ifdef Q_OS_WIN
    // A named pipe. Pipes share one name space for all users: the user's own identifier in the name
    // keeps another user from taking it first, QLocalServer::UserAccessOption keeps everyone else
    // out of it, and each end checks the other's user (LocalPeer).
    return QStringLiteral("ciravo-") + LocalPeer::currentUser() + QLatin1Char('-') + dirDigest(m_dataDir);
#else
    const QString name = QStringLiteral("ciravo-") + dirDigest(m_dataDir);
    return instanceSocketFolder(m_dataDir, name.size()) + QLatin1Char('/') + name;
#endif
}

QString AppPaths::resolveDataDir(const QString &explicitDir)
{
    QString dir = explicitDir;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("CIRAVO_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).absolutePath();
}

QString AppPaths::resolveDocumentsDir(const QString &dataDir)
{
    QString dir = qEnvironmentVariable("CIRAVO_DOCUMENTS_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = dataDir + QStringLiteral("/Documents");
    return QDir(dir).absolutePath();
}
