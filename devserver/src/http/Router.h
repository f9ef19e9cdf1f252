#pragma once

#include "http/HttpMessage.h"

#include <QHash>
#include <functional>

// Maps method and path pattern to a handler. A pattern is a "/"-separated list of segments:
// literal text, "{name}" for one segment, or a last "{name*}" for one or more segments (joined
// with "/"). HEAD is served by the GET handler.
class Router {
public:
    using Params = QHash<QString, QString>;
    using Handler = std::function<HttpResponse(const HttpRequest &, const Params &)>;

    void add(const QByteArray &method, const QString &pattern, Handler handler);
    // A handler that needs only the request: a member function of `object`.
    template <typename T>
    void add(const QByteArray &method, const QString &pattern, T *object, HttpResponse (T::*handler)(const HttpRequest &))
    {
        add(method, pattern, [object, handler](const HttpRequest &r, const Params &) { return (object->*handler)(r); });
    }
    // 404 for a path no pattern matches, 405 with Allow for a path matched under other methods.
    HttpResponse dispatch(const HttpRequest &request) const;

private:
    struct Route {
        QByteArray method;
        QStringList pattern;
        Handler handler;
    };
    static bool match(const QStringList &pattern, const QStringList &segments, Params *params);
    QList<Route> m_routes;
};
