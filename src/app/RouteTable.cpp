// Adding a screen is one row in kRoutes below: its path, a name, and its page's QML file. The id
// segment of the path reaches the page as the property named after it (":fileId" -> `fileId`).

#include "app/RouteTable.h"

#include <optional>
#include <utility>

namespace RouteTable {

namespace {

struct Route {
    const char *pattern; // a ":name" segment is the id
    const char *name;    // shown by the placeholder while the screen is not built
    const char *page;    // the page's QML file under src/, or nullptr for the placeholder
};

const Route kRoutes[] = {
    {"/", "home", "features/home/HomeScreen.qml"},
    {"/video-player/:fileId", "videoPlayer", "features/video_player/VideoPlayerScreen.qml"},
    {"/episode-list/:groupId", "episodeList", "features/episode_list/EpisodeListScreen.qml"},
    {"/film-info/:groupId", "filmInfo", "features/film_info/FilmInfoScreen.qml"},
    {"/settings", "settings", "features/settings/SettingsScreen.qml"},
};

// The start page waits behind the device check, which shows the splash and may keep the device out.
constexpr char kStartPattern[] = "/";
constexpr char kDeviceGatePage[] = "app/gate/DeviceGate.qml";
constexpr char kPlaceholderPage[] = "app/RoutePlaceholder.qml";
constexpr char kNotFoundPage[] = "app/NotFoundPage.qml";

QUrl pageUrl(const char *file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/") + QLatin1String(file));
}

// The id when the path fits the pattern (empty for a pattern without one); nothing when it does not.
std::optional<std::pair<QString, QString>> fit(const QString &pattern, const QString &path)
{
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    if (want.size() != have.size())
        return std::nullopt;
    std::pair<QString, QString> param;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            if (have[i].isEmpty())
                return std::nullopt;
            param = {want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8())};
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    return param;
}

} // namespace

RouteMatch resolve(const QString &rawPath)
{
    // A query or fragment never takes part in matching.
    const QString path = rawPath.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    if (!path.startsWith(QLatin1Char('/')))
        return {QStringLiteral("notFound"), path, pageUrl(kNotFoundPage), {{QStringLiteral("path"), path}}};
    for (const Route &row : kRoutes) {
        const auto param = fit(QLatin1String(row.pattern), path);
        if (!param)
            continue;
        RouteMatch r{QLatin1String(row.name), param->second, {}, {}};
        if (row.page) {
            r.page = pageUrl(row.page);
            if (!param->first.isEmpty())
                r.properties.insert(param->first, param->second);
        } else {
            r.page = pageUrl(kPlaceholderPage);
            r.properties = {{QStringLiteral("route"), r.route}, {QStringLiteral("routeId"), r.param}};
        }
        if (qstrcmp(row.pattern, kStartPattern) == 0) {
            r.properties = {{QStringLiteral("page"), r.page}, {QStringLiteral("pageProperties"), r.properties}};
            r.page = pageUrl(kDeviceGatePage);
        }
        return r;
    }
    return {QStringLiteral("notFound"), path, pageUrl(kNotFoundPage), {{QStringLiteral("path"), path}}};
}

QList<QUrl> pages()
{
    QList<QUrl> urls{pageUrl(kDeviceGatePage), pageUrl(kPlaceholderPage), pageUrl(kNotFoundPage)};
    for (const Route &row : kRoutes) {
        if (row.page)
            urls.append(pageUrl(row.page));
    }
    return urls;
}

} // namespace RouteTable
