/*
 * Holds the maker's addresses and opens web links through the desktop services.
 */
#include "features/settings/SupportLinks.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcSupportLinks, "ciravo.settings")

SupportLinks::SupportLinks(QString makerDomain, QString websiteUrl, QString fanpageUrl, QObject *parent)
    : QObject(parent)
    , m_makerDomain(std::move(makerDomain))
    , m_websiteUrl(std::move(websiteUrl))
    , m_fanpageUrl(std::move(fanpageUrl))
{
}

bool SupportLinks::open(const QString &url) const
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qCWarning(lcSupportLinks).noquote() << "[Settings] Not a web address, not opened:" << url;
        return false;
    }
    return QDesktopServices::openUrl(address);
}
