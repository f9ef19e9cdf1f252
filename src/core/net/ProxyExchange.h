#pragma once

#include "core/net/Origins.h"
#include "core/net/ProxyRoutes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;
class QTimer;

// One connection to a LoopbackProxy, on the proxy's thread: reads one request (GET or HEAD) for a
// published route, sends it on to the route's origin hop by hop under the program's redirect rule,
// and streams the final answer back, as fast as the asker takes it. The connection closes after
// the answer; the exchange then deletes itself.
class ProxyExchange : public QObject {
    Q_OBJECT
public:
    ProxyExchange(qintptr descriptor, std::shared_ptr<const ProxyRoutes> routes, QNetworkAccessManager *network,
                  QObject *parent);
    ~ProxyExchange() override;

private:
    void readHead();
    void start(const QByteArray &head);
    void sendUpstream();
    void onUpstreamHead();
    void onUpstreamFinished();
    void pump();
    // Answers a status without a body and closes; `why` goes to the log.
    void fail(int status, const QByteArray &reason, const QString &why);
    void dropUpstream();

    std::shared_ptr<const ProxyRoutes> m_routes;
    QNetworkAccessManager *m_network;
    QTcpSocket *m_socket;
    QTimer *m_headClock;
    QByteArray m_buffer;
    QByteArray m_method;
    std::optional<Origins::RedirectChain> m_chain;
    QPointer<QNetworkReply> m_reply;
    bool m_headSent = false;
    bool m_upstreamDone = false;
    bool m_closing = false;
};
