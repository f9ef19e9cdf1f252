/*
 * Builds the two QML-made state objects from the services of the current container. Each
 * constructor looks the container up while the object is being made; without one, the view gets
 * null services and the pager gets default dependencies.
 */
#include "app/FilmInfoElements.h"

#include "app/AppContainer.h"
#include "ui/l10n/Strings.h"
#include "core/services/ResolverService.h"
#include "features/film_info/FilmInfoHolders.h"
#include "features/video_player/VideoPlayerRegistry.h"

namespace {

EpisodeListPager::Dependencies pagerDependencies()
{
    EpisodeListPager::Dependencies deps;
    AppContainer *container = AppContainer::current();
    if (!container)
        return deps;
    QPointer<ResolverService> resolver = container->resolverService();
    deps.listPage = [resolver](MediaGroup group, std::optional<QString> token) {
        return resolver->listEpisodesPage(std::move(group), std::move(token));
    };
    deps.home = container->home();
    deps.players = container->filmInfoDependencies().players;
    QPointer<Strings> strings = container->strings();
    // Asked for on each call rather than stored as text, so a language change in between can show;
    // the QPointer turns null with the strings object, and the text is then empty.
    deps.loadFailedText = [strings] { return strings ? strings->loadFailed() : QString(); };
    return deps;
}

} // namespace

QmlFilmInfoView::QmlFilmInfoView(QObject *parent)
    : FilmInfoView(AppContainer::current() ? AppContainer::current()->filmInfoHolders() : nullptr,
                   AppContainer::current() ? AppContainer::current()->home() : nullptr, parent)
{
}

QmlEpisodeListPager::QmlEpisodeListPager(QObject *parent)
    : EpisodeListPager(pagerDependencies(), parent)
{
}
