#include "core/net/LoopbackProxy.h"

#include "core/net/Origins.h"
#include "core/net/ProxyExchange.h"
#include "core/net/ProxyRoutes.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QThread>

// Accepts on the thread that made the proxy (a cheap step) and hands each connection to the
// serving thread, where its exchange and the network access live.
class LoopbackListener : public QTcpServer {
public:
    LoopbackListener(std::shared_ptr<ProxyRoutes> routes, QObject *server)
        : m_routes(std::move(routes))
        , m_server(server)
    {
        listen(QHostAddress::LocalHost, 0);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QObject *server = m_server;
        QMetaObject::invokeMethod(
            server,
            [server, descriptor, routes = m_routes] {
                // Made on the serving thread, on its first connection.
                auto *network = server->findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
                if (!network)
                    network = new QNetworkAccessManager(server);
                new ProxyExchange(descriptor, routes, network, server);
            },
            Qt::QueuedConnection);
    }

private:
    std::shared_ptr<ProxyRoutes> m_routes;
    QObject *m_server;
};

namespace {

// A route's key is the first segment of every loopback path that stands for it.
QString keyOf(const QString &loopbackAddress)
{
    return QUrl(loopbackAddress).path().section(QLatin1Char('/'), 1, 1);
}

} // namespace

LoopbackProxy::LoopbackProxy(QObject *parent)
    : QObject(parent)
    , m_routes(std::make_shared<ProxyRoutes>())
    , m_thread(new QThread(this))
{
    auto *server = new QObject; // lives on the serving thread; its children are the exchanges
    server->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, server, &QObject::deleteLater);
    m_thread->setObjectName(QStringLiteral("LoopbackProxy"));
    m_thread->start();
    m_listener = new LoopbackListener(m_routes, server);
    m_listener->setParent(this);
}

LoopbackProxy::~LoopbackProxy()
{
    m_listener->close();
    m_thread->quit();
    m_thread->wait();
}

std::optional<QString> LoopbackProxy::publish(const QUrl &address, const HttpHeaders &headers)
{
    if (!m_listener->isListening() || !Origins::isWebAddress(address))
        return std::nullopt;
    const QString key = m_routes->add({address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment), headers});
    QString pathAndQuery = address.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
    if (!pathAndQuery.startsWith(QLatin1Char('/')))
        pathAndQuery.prepend(QLatin1Char('/'));
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_listener->serverPort()).arg(key) + pathAndQuery;
}

void LoopbackProxy::withdraw(const QString &loopbackAddress)
{
    m_routes->remove(keyOf(loopbackAddress));
}
