#include "app/AppPlaybackSources.h"

#include "app/AppContainer.h"
#include "core/net/ApiExceptions.h"
#include "core/services/FileDownloadService.h"
#include "core/services/ResolverService.h"
#include "core/services/WebDavResolverService.h"
#include "core/storage/Credentials.h"
#include "core/utils/AsyncValue.h"

#include <QJSEngine>

namespace {

ApiException containerGone()
{
    return ApiException(std::nullopt, QStringLiteral("the program is closing"));
}

} // namespace

PlaybackSources *PlaybackSources::create(QQmlEngine *, QJSEngine *)
{
    PlaybackSources *sources = AppContainer::current()->playbackSources();
    QJSEngine::setObjectOwnership(sources, QJSEngine::CppOwnership);
    return sources;
}

AppPlaybackSources::AppPlaybackSources(AppContainer *container, QObject *parent)
    : PlaybackSources(parent)
    , m_container(container)
{
}

QCoro::Task<std::optional<QString>> AppPlaybackSources::offlineCopy(MediaFile file)
{
    if (!m_container)
        co_return std::nullopt;
    co_return co_await m_container->fileDownloadService()->getLocalPath(file.id);
}

QCoro::Task<PlayAddress> AppPlaybackSources::webDavPlayInfo(MediaFile file)
{
    if (!m_container)
        throw containerGone();
    const WebDavPlayInfo info = co_await m_container->webdavResolverService()->playInfo(file.path);
    PlayAddress address{info.url, {}};
    for (const auto &[name, value] : info.headers)
        address.headers.insert(name, value);
    co_return address;
}

QCoro::Task<QString> AppPlaybackSources::playUrl(MediaFile file)
{
    if (!m_container)
        throw containerGone();
    co_return co_await m_container->resolverService()->getPlayUrl(file);
}

QCoro::Task<bool> AppPlaybackSources::confirmAccounts(QString path)
{
    QPointer<AppPlaybackSources> self(this);
    // Until the account dialogs can ask the user, a host file needs its account already stored.
    const bool fshare = path.startsWith(QLatin1String("fshare:"));
    const bool pikpak = path.startsWith(QLatin1String("pikpak:"));
    if (!fshare && !pikpak)
        co_return true;
    if (!m_container)
        co_return false;
    auto *entry = fshare ? m_container->fshareCredentials() : m_container->pikpakCredentials();
    const auto credentials = co_await entry->get();
    co_return self && credentials.has_value();
}
