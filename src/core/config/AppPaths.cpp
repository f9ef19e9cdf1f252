#include "core/config/AppPaths.h"

#include "core/storage/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    const QByteArray canonical = QFileInfo(dir).absoluteFilePath().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha1).toHex().left(12));
}

QString AppPaths::secureStoreService() const
{
    const QString standard = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath();
    if (QFileInfo(m_dataDir).absoluteFilePath() == standard)
        return QStringLiteral("Ciravo");
    return QStringLiteral("Ciravo-") + dirDigest(m_dataDir);
}

// The user's runtime folder when it is a real folder of this user that nobody else can enter.
static QString privateRuntimeDir()
{
#ifdef Q_OS_UNIX
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    struct stat st {};
    if (dir.isEmpty() || ::lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return {};
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return {};
    return dir;
#else
    return {};
#endif
}

// In the user's runtime folder, or in a folder of the data dir that only the user can enter.
QString AppPaths::instanceSocketName() const
{
    const QString name = QStringLiteral("ciravo-") + dirDigest(m_dataDir);
#ifdef Q_OS_WIN
    return name; // a named pipe; QLocalServer::UserAccessOption admits this user alone
#else
    // In a folder only this user can enter, so that no other user can take the name first.
    QString folder = privateRuntimeDir();
    if (folder.isEmpty()) {
        folder = m_dataDir + QStringLiteral("/run");
        PrivateFiles::makePrivateDir(folder);
    }
    return folder + QLatin1Char('/') + name;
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
