/*
 * Classifies links by searching for a configured host followed by a fixed path piece, and extracts
 * ids with regular expressions. The tests use the host names copied at construction; the parsers
 * and the token encoder are static and never check the host, so callers decide the host first.
 */
#include "core/services/FolderLinks.h"

#include "core/config/AppSettings.h"

#include <QRegularExpression>

namespace {

// Expects a pattern with one capture group; no match gives nullopt and not an empty string.
std::optional<QString> firstGroup(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace

FolderLinks::FolderLinks(const AppSettings &settings)
    : m_googleDriveWebHost(settings.googleDriveWebHost)
    , m_oneDriveShortLinkHost(settings.oneDriveShortLinkHost)
    , m_oneDriveWebHost(settings.oneDriveWebHost)
    , m_sharePointDomainSuffix(settings.sharePointDomainSuffix)
    , m_fshareDomain(settings.fshareDomain)
{
}

bool FolderLinks::isGoogleDriveFolder(const QString &url) const
{
    // The host and path must be adjacent, but the match may start anywhere, so a scheme in front
    // does no harm.
    for (const char *path : {"/drive/folders/", "/open?id=", "/drive/mobile/folders/"}) {
        if (url.contains(m_googleDriveWebHost + QLatin1String(path)))
            return true;
    }
    return false;
}

bool FolderLinks::isOneDriveFolder(const QString &url) const
{
    for (const QString &host : {m_oneDriveShortLinkHost, m_oneDriveWebHost, m_sharePointDomainSuffix}) {
        if (url.contains(host + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool FolderLinks::isFshareFolder(const QString &url) const
{
    return url.contains(m_fshareDomain + QLatin1String("/folder/"));
}

bool FolderLinks::isFolderLink(const QString &url) const
{
    return isGoogleDriveFolder(url) || isOneDriveFolder(url) || isFshareFolder(url);
}

std::optional<QString> FolderLinks::parseGoogleDriveFolderId(const QString &url)
{
    // "folders/" covers both the desktop and the mobile path. The id stops at the first other
    // character: "folders/Ab_1?x=2" gives "Ab_1".
    static const QRegularExpression folders(QStringLiteral("folders/([a-zA-Z0-9_-]+)"));
    // The leading "?" or "&" keeps a longer key that merely ends in "id" from matching.
    static const QRegularExpression idKey(QStringLiteral("[?&]id=([a-zA-Z0-9_-]+)"));
    if (auto id = firstGroup(folders, url))
        return id;
    return firstGroup(idKey, url);
}

std::optional<QString> FolderLinks::parseFshareFolderCode(const QString &url)
{
    static const QRegularExpression folder(QStringLiteral("folder/([a-zA-Z0-9_-]+)"));
    return firstGroup(folder, url);
}

QString FolderLinks::encodeShareUrl(const QString &url)
{
    // For example, "a" encodes to "YQ==" and gives "u!YQ".
    return QStringLiteral("u!")
        + QString::fromLatin1(url.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
