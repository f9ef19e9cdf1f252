/*
 * Answers the player's questions about a library file by passing them to services of the
 * container. The container is held through a QPointer, so every method tests it before use. When
 * it is gone, the offline lookup answers none and the account check false, while both address
 * lookups throw, so a caller waiting for an address has to handle the exception.
 */
#include "app/AppPlaybackSources.h"

#include "app/AppContainer.h"
#include "core/net/ApiExceptions.h"
#include "core/services/FileDownloadService.h"
#include "core/services/ResolverService.h"
#include "core/services/WebDavResolverService.h"
#include "features/host_accounts/AccountCheck.h"
#include "features/host_accounts/HostAccounts.h"


namespace {

ApiException containerGone()
{
    return ApiException(std::nullopt, QStringLiteral("the program is closing"));
}

} // namespace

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
    if (!m_container)
        co_return false;
    // The check asks the user for a missing Fshare account for an Fshare file, then for a missing
    // PikPak account for a PikPak file; every other path goes on at once.
    QPointer<AccountCheck> check(m_container->hostAccounts()->check());
    const bool proceed = co_await check->checkCredentialsAndProceed(path);
    // The AccountCheck can be destroyed while its question is still open. The QPointer is null by
    // then, and the answer counts as a refusal whatever proceed holds.
    co_return check && proceed;
}
