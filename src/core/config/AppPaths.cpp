#include "core/config/AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppPaths::AppPaths(QString dataDir, QString documentsDir)
    : m_dataDir(resolveDataDir(dataDir))
    , m_documentsDir(documentsDir.isEmpty() ? resolveDocumentsDir(m_dataDir) : documentsDir)
{
    QDir().mkpath(m_dataDir);
}

QString AppPaths::preferencesFile() const
{
    return m_dataDir + QStringLiteral("/preferences.json");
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

QString AppPaths::instanceSocketName() const
{
    return QStringLiteral("ciravo-") + dirDigest(m_dataDir);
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
