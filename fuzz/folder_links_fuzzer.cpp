// Feeds arbitrary text, as typed into the input bar, to the folder-link reader: an id or code read
// from a link is a plain id that the link holds, and a share token always decodes back to the link.
#include "FuzzCheck.h"
#include "core/config/AppSettings.h"
#include "core/services/FolderLinks.h"

#include <QRegularExpression>
#include <cstdint>

namespace {

const FolderLinks &links()
{
    static const FolderLinks instance = [] {
        AppSettings settings; // the host names of the built-in settings
        settings.googleDriveWebHost = QStringLiteral("drive.google.com");
        settings.oneDriveShortLinkHost = QStringLiteral("1drv.ms");
        settings.oneDriveWebHost = QStringLiteral("onedrive.live.com");
        settings.sharePointDomainSuffix = QStringLiteral("sharepoint.com");
        settings.fshareDomain = QStringLiteral("fshare.vn");
        return FolderLinks(settings);
    }();
    return instance;
}

void checkId(const std::optional<QString> &id, const QString &url)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!id)
        return;
    fuzzCheck(plain.match(*id).hasMatch(), "an id holds only letters, digits, '-' and '_'");
    fuzzCheck(url.contains(*id), "an id is part of the link");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString url = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const FolderLinks &l = links();
    const bool drive = l.isGoogleDriveFolder(url);
    const bool oneDrive = l.isOneDriveFolder(url);
    const bool fshare = l.isFshareFolder(url);
    fuzzCheck(l.isFolderLink(url) == (drive || oneDrive || fshare), "a folder link is one of the three");

    checkId(FolderLinks::parseGoogleDriveFolderId(url), url);
    checkId(FolderLinks::parseFshareFolderCode(url), url);

    const QString token = FolderLinks::encodeShareUrl(url);
    fuzzCheck(token.startsWith(QLatin1String("u!")), "a share token starts with u!");
    const auto decoded = QByteArray::fromBase64Encoding(token.mid(2).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    fuzzCheck(decoded && *decoded == url.toUtf8(), "a share token decodes back to the link");
    return 0;
}
