#pragma once

#include "core/net/HttpTypes.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// Where credentials may go: a header that proves who we are is sent to the origin (scheme, host
// and port) it was meant for, and to no other, even when a server redirects there.
namespace Origins {

bool sameOrigin(const QUrl &a, const QUrl &b);

// Authorization, Proxy-Authorization and Cookie (any case).
bool isCredentialHeader(QStringView name);

// Headers that say nothing about who is asking and may follow a redirect to another origin.
bool isPlainHeader(const QByteArray &name);

// Whether an address is one the program fetches itself: http or https.
bool isWebAddress(const QUrl &url);

// One request on its way through the redirects of its answers, under the rule every client of the
// program follows (the HTTP client, the download transport and the media engine's loopback proxy):
// - only http and https, never from https down to http, at most kMaxRedirects hops;
// - on the origin the request started at, every header goes along; at the first hop to another
//   origin only the plain headers go on, and the others (credentials, cookies, tokens, anything a
//   plain header is not) stay behind for the rest of the way, even when a later hop comes back.
//
//   RedirectChain chain(url, headers);
//   ... send chain.url() with chain.headers(); on a redirect:
//   if (auto refusal = chain.follow(location)) fail(*refusal); else send again
class RedirectChain {
public:
    static constexpr int kMaxRedirects = 10;

    RedirectChain(QUrl start, HttpHeaders headers);

    const QUrl &url() const { return m_url; }
    const HttpHeaders &headers() const { return m_headers; }
    int redirects() const { return m_redirects; }
    // Whether headers were left behind at a hop to another origin.
    bool leftHeadersBehind() const { return m_leftBehind; }

    // Moves on to where an answer's Location points (relative to the current address). Answers why
    // the redirect is refused (the chain then stays where it is), or nothing when it is followed.
    std::optional<QString> follow(const QByteArray &location);
    // Leaves a header out of the hops still to come (a body's type once the body is dropped).
    void removeHeader(const QByteArray &name);

private:
    QUrl m_origin;
    QUrl m_url;
    HttpHeaders m_headers;
    int m_redirects = 0;
    bool m_leftBehind = false;
};

} // namespace Origins
