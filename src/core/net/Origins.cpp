/*
 * Compares origins, sorts headers by whether they may leave theirs, and walks one request through
 * its redirects. RedirectChain holds the current address and the headers still allowed; each
 * accepted hop may shrink the headers and then moves the address, so both must be read again
 * before the next send.
 */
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

// A list of what may pass, so an unknown header such as X-Api-Key counts as not plain.
bool isPlainHeader(const QByteArray &name)
{
    for (const char *plain : {"User-Agent", "Accept", "Accept-Language", "Accept-Encoding", "Range", "If-Range",
                              "Content-Type"}) {
        if (name.compare(plain, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// m_origin is declared before m_url, so start is copied before it is moved from.
RedirectChain::RedirectChain(QUrl start, HttpHeaders headers)
    : m_origin(start)
    , m_url(std::move(start))
    , m_headers(std::move(headers))
{
}

std::optional<QString> RedirectChain::follow(const QByteArray &location)
{
    // The tenth redirect is still followed, with the count at 9; the eleventh is refused.
    if (m_redirects >= kMaxRedirects)
        return QStringLiteral("Too many redirects");
    const QUrl next = m_url.resolved(QUrl::fromEncoded(location));
    const bool down = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && next.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    // The address is named without its query and user part, which may hold keys.
    if (!isWebAddress(next) || down)
        return QStringLiteral("Refused a redirect to %1")
            .arg(next.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment));
    ++m_redirects;
    // Compared with the starting origin, not the previous hop. Removed headers are not stored
    // anywhere, so coming back cannot restore them. If nothing was removed, the flag stays false
    // and a later foreign hop checks again.
    if (!m_leftBehind && !sameOrigin(next, m_origin)) {
        const qsizetype before = m_headers.size();
        m_headers.removeIf([](const auto &h) { return !isPlainHeader(h.first); });
        m_leftBehind = m_headers.size() != before;
    }
    m_url = next;
    return std::nullopt;
}

void RedirectChain::removeHeader(const QByteArray &name)
{
    m_headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace Origins
