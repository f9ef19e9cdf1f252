#pragma once

#include "core/net/HttpTypes.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QThread;
class LoopbackListener;
class ProxyRoutes;

// An HTTP server of the program's own on 127.0.0.1 that fetches published addresses on behalf of
// another program part that speaks HTTP but cannot be trusted with credentials or redirects (the
// media engine). A published address gets a loopback address with an unguessable path; each
// request for it (and for any path below it, on the same origin) is sent on by the proxy with the
// published headers, under the program's redirect rule (Origins::RedirectChain): hops only to http
// and https, credentials only on their own origin. The answer's status, its description of the
// body and the body itself are passed back; a redirect never is, so whoever asks the proxy cannot
// be led anywhere else. A refused redirect or an unreachable server answers 502.
//
// Requests are served on a thread of their own; publishing is cheap and may be done from any thread.
class LoopbackProxy : public QObject {
    Q_OBJECT
public:
    explicit LoopbackProxy(QObject *parent = nullptr);
    ~LoopbackProxy() override;

    // The loopback address that stands for `address` (http or https) with `headers`, or none when
    // the address is not a web address or the proxy could not listen.
    std::optional<QString> publish(const QUrl &address, const HttpHeaders &headers);
    // Forgets a published address: later requests for it answer 404.
    void withdraw(const QString &loopbackAddress);

private:
    std::shared_ptr<ProxyRoutes> m_routes;
    QThread *m_thread = nullptr;
    LoopbackListener *m_listener = nullptr;
};
