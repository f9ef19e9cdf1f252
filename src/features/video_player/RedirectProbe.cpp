#include "features/video_player/RedirectProbe.h"

#include "core/net/Origins.h"
#include "core/utils/OneShot.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcVideoPlayer)

namespace RedirectProbe {

bool carriesCredentials(const QMap<QString, QString> &headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (Origins::isCredentialHeader(it.key()))
            return true;
    }
    return false;
}

namespace {

QMap<QString, QString> withoutCredentials(const QMap<QString, QString> &headers)
{
    QMap<QString, QString> kept;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (!Origins::isCredentialHeader(it.key()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

// The status and Location of one hop, read as soon as the answer's head arrives; none when the
// request failed before any answer.
struct Hop {
    int status = 0;
    QByteArray location;
};

QNetworkReply *ask(QNetworkAccessManager *network, const QUrl &url, const QMap<QString, QString> &headers)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    request.setRawHeader("Range", "bytes=0-0");
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    return network->get(request);
}

// Only plain pointers as parameters: this compiler may destroy a coroutine's by-value arguments twice.
QCoro::Task<std::optional<Hop>> headOf(QNetworkReply *sent)
{
    QPointer<QNetworkReply> reply(sent);
    OneShot<bool> headReady;
    QObject::connect(sent, &QNetworkReply::metaDataChanged, sent, [headReady]() mutable { headReady.resolve(true); });
    QObject::connect(sent, &QNetworkReply::finished, sent, [headReady]() mutable { headReady.resolve(true); });
    QObject::connect(sent, &QObject::destroyed, [headReady]() mutable { headReady.resolve(false); });
    co_await headReady;
    if (!reply)
        co_return std::nullopt;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<Hop> hop;
    if (status.isValid())
        hop = Hop{status.toInt(), reply->rawHeader("Location")};
    // Only the head was wanted: the body stays on the server.
    reply->abort();
    reply->deleteLater();
    co_return hop;
}

} // namespace

QCoro::Task<PlayAddress> settle(QNetworkAccessManager *network, const PlayAddress &given)
{
    const PlayAddress address = given; // the caller's value is only read before the first wait
    const QUrl origin(address.url);
    QUrl current = origin;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        const QMap<QString, QString> sent = Origins::sameOrigin(current, origin) ? address.headers : withoutCredentials(address.headers);
        const std::optional<Hop> answer = co_await headOf(ask(network, current, sent));
        if (!answer)
            break; // unreachable: the engine will say so
        const bool redirect = answer->status >= 300 && answer->status < 400 && !answer->location.isEmpty();
        if (!redirect)
            break;
        current = current.resolved(QUrl::fromEncoded(answer->location));
    }
    if (current == origin)
        co_return address; // no redirect: the address exactly as given
    if (Origins::sameOrigin(current, origin))
        co_return PlayAddress{current.toString(QUrl::FullyEncoded), address.headers};
    qCInfo(lcVideoPlayer) << "[VideoPlayer] the address redirects to another origin; its credentials stay behind";
    co_return PlayAddress{current.toString(QUrl::FullyEncoded), withoutCredentials(address.headers)};
}

} // namespace RedirectProbe
