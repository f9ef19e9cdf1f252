#include "app/Router.h"

#include <QUrl>

namespace {

struct RouteDef {
    const char *prefix; // path up to the parameter, or the whole path when exact
    const char *name;
    bool hasParam;
};

const RouteDef kRoutes[] = {
    {"/video-player/", "videoPlayer", true},
    {"/episode-list/", "episodeList", true},
    {"/film-info/", "filmInfo", true},
    {"/settings", "settings", false},
    {"/", "gate", false},
};

} // namespace

Router::Router(QObject *parent)
    : QObject(parent)
{
}

RouteMatch Router::match(const QString &rawPath)
{
    // A query or fragment never takes part in matching.
    QString path = rawPath.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    for (const RouteDef &def : kRoutes) {
        const QString prefix = QLatin1String(def.prefix);
        if (!def.hasParam) {
            if (path == prefix)
                return {QLatin1String(def.name), {}};
            continue;
        }
        if (!path.startsWith(prefix))
            continue;
        const QString param = path.mid(prefix.size());
        if (param.isEmpty() || param.contains(QLatin1Char('/')))
            break;
        return {QLatin1String(def.name), QUrl::fromPercentEncoding(param.toUtf8())};
    }
    return {QStringLiteral("notFound"), path};
}

void Router::push(const QString &path, const QVariant &)
{
    m_stack.append(path);
    Q_EMIT stackChanged();
}

void Router::go(const QString &path)
{
    m_stack = QStringList{path};
    Q_EMIT stackChanged();
}

bool Router::pop()
{
    if (m_stack.size() <= 1)
        return false;
    m_stack.removeLast();
    Q_EMIT stackChanged();
    return true;
}
