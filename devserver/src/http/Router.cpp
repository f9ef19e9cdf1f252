/*
 * Finds the handler for a request by trying the routes in the order they were added. Patterns and
 * request paths are compared as lists of segments. The first route whose pattern and method both
 * fit runs; where only patterns fit, their methods are collected for the 405 answer.
 */
#include "http/Router.h"

void Router::add(const QByteArray &method, const QString &pattern, Handler handler)
{
    QString trimmed = pattern;
    if (trimmed.startsWith(QLatin1Char('/')))
        trimmed.remove(0, 1);
    m_routes.append({method, trimmed.split(QLatin1Char('/')), std::move(handler)});
}

bool Router::match(const QStringList &pattern, const QStringList &segments, Params *params)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString &p = pattern[i];
        // Has to come before the "{name}" test, which "{name*}" would pass too. The pattern
        // "files/{p*}" on the path "/files/b/c" stores p = "b/c" and ends the match there.
        if (p.startsWith(QLatin1Char('{')) && p.endsWith(QLatin1String("*}"))) {
            if (i >= segments.size())
                return false;
            params->insert(p.mid(1, p.size() - 3), segments.mid(i).join(QLatin1Char('/')));
            return true;
        }
        if (i >= segments.size())
            return false;
        if (p.startsWith(QLatin1Char('{')) && p.endsWith(QLatin1Char('}'))) {
            if (segments[i].isEmpty())
                return false;
            params->insert(p.mid(1, p.size() - 2), segments[i]);
        } else if (p != segments[i]) {
            return false;
        }
    }
    // The loop has made sure that there are enough segments; this turns away a path with more than
    // the pattern has.
    return pattern.size() == segments.size();
}

HttpResponse Router::dispatch(const HttpRequest &request) const
{
    const QByteArray method = request.method == "HEAD" ? QByteArray("GET") : request.method;
    QByteArrayList allowed;
    for (const Route &route : m_routes) {
        // Fresh for each route, since match() may store parameters before it fails on a later
        // segment.
        Params params;
        if (!match(route.pattern, request.segments, &params))
            continue;
        if (route.method == method)
            return route.handler(request, params);
        if (!allowed.contains(route.method))
            allowed.append(route.method);
    }
    if (!allowed.isEmpty()) {
        HttpResponse r = HttpResponse::error(405, QStringLiteral("method %1 not allowed on %2")
                                                      .arg(QString::fromLatin1(request.method), request.path));
        r.setHeader("Allow", allowed.join(", "));
        return r;
    }
    return HttpResponse::error(404, QStringLiteral("no such route: %1").arg(request.path));
}
