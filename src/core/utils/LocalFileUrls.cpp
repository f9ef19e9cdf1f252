/*
 * Only text starting with "file:" reaches QUrl, so a plain path containing "#" or "%" is not
 * parsed.
 */
#include "core/utils/LocalFileUrls.h"

#include <QUrl>

namespace LocalFileUrls {

QString localPathOf(const QString &urlOrPath)
{
    if (!urlOrPath.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return urlOrPath;
    const QUrl url(urlOrPath);
    return url.isLocalFile() ? url.toLocalFile() : urlOrPath;
}

} // namespace LocalFileUrls
