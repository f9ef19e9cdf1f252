#pragma once

#include "core/net/HttpTypes.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <optional>

// The addresses a LoopbackProxy stands for, each under an unguessable key; shared by the thread
// that publishes and the one that serves.
class ProxyRoutes {
public:
    struct Route {
        QUrl origin; // scheme, host and port (and user part) of the published address
        HttpHeaders headers;
    };

    // Registers a route and answers its key (32 hexadecimal digits).
    QString add(Route route);
    void remove(const QString &key);
    std::optional<Route> find(const QString &key) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, Route> m_routes;
};
