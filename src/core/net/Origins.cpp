#include "core/net/Origins.h"

namespace Origins {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const int defaultA = a.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    const int defaultB = b.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultA) == b.port(defaultB);
}

bool isCredentialHeader(QStringView name)
{
    for (const char *credential : {"Authorization", "Proxy-Authorization", "Cookie"}) {
        if (name.compare(QLatin1String(credential), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isPlainHeader(const QByteArray &name)
{
    for (const char *plain : {"User-Agent", "Accept", "Accept-Language", "Accept-Encoding", "Range", "If-Range",
                              "Content-Type"}) {
        if (name.compare(plain, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace Origins
