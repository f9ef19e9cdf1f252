/*
 * Runs the episode list's QML tests against the development back end. Once the QML engine exists,
 * the setup object puts a fixture into its root context under the name "fixture". The tests call
 * it to register a group and get back its id, to make the server fail listings, and to read the
 * playlist that a played row left in the player. The fixture borrows the container and the server
 * from the setup, so it has to be released before they are.
 */
#include "core/models/MediaGroup.h"
#include "features/home/MediaGroupRegistry.h"
#include "features/video_player/VideoPlayerRegistry.h"
#include "support/QmlDevServerSetup.h"

#include <QJsonObject>
#include <QQmlContext>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

// The groups the episode-list tests open, the back end's faults and what a played row handed to
// the player.
class EpisodeListFixture : public QObject {
    Q_OBJECT
public:
    // Both pointers are borrowed and must outlive the fixture.
    EpisodeListFixture(AppContainer *container, DevServerProcess *server)
        : m_container(container)
        , m_server(server)
    {
    }

    // A folder on the back end's index server "hn1" with 26 episodes, listed 20 to a page.
    Q_INVOKABLE QString folderGroup() const
    {
        MediaGroup g;
        g.folderPath = QStringLiteral("/Series/Long.Road.Home.S02.720p");
        g.id = MediaGroup::idFromPath(g.folderPath);
        g.name = QStringLiteral("Long Road Home");
        g.serverKey = QStringLiteral("hn1");
        g.addedAt = QDateTime::currentDateTime();
        return MediaGroupRegistry::registerGroup(g).id;
    }
    // A group that carries its own `count` episodes (all at once, no pages).
    Q_INVOKABLE QString ownEpisodesGroup(int count) const
    {
        MediaGroup g;
        g.folderPath = QStringLiteral("user_group:Own %1").arg(count);
        g.id = MediaGroup::idFromPath(g.folderPath);
        g.name = QStringLiteral("Own %1").arg(count);
        QList<MediaFile> files;
        for (int i = 1; i <= count; ++i) {
            MediaFile f;
            // Pads the number to two digits, so i = 3 gives "Own.S01E03.mkv" and a size of 3 MiB.
            f.name = QStringLiteral("Own.S01E%1.mkv").arg(i, 2, 10, QLatin1Char('0'));
            f.path = QStringLiteral("/Series/Own/") + f.name;
            f.id = MediaGroup::idFromPath(f.path);
            f.serverKey = QStringLiteral("hn1");
            f.format = FileFormat::mkv;
            f.size = qint64(i) * 1024 * 1024;
            files << f;
        }
        // The episodes travel inside the group, so it can be listed without the index server.
        g.preloadedEpisodes = files;
        return MediaGroupRegistry::registerGroup(g).id;
    }
    // The next `times` listings of "hn1" fail with a server error.
    Q_INVOKABLE void failListings(int times) const
    {
        m_server->addFault({{"path", "/index/hn1"}, {"status", 500}, {"times", times}});
    }
    Q_INVOKABLE void clearFaults() const { m_server->clearFaults(); }
    Q_INVOKABLE int playlistSize() const { return int(m_container->videoPlayers()->playlist().size()); }
    Q_INVOKABLE int playlistIndex() const { return m_container->videoPlayers()->currentIndex(); }
    // value() returns an empty MediaFile for an index outside the playlist, so QML gets an empty
    // name instead of a crash.
    Q_INVOKABLE QString playlistName(int i) const { return m_container->videoPlayers()->playlist().value(i).name; }

private:
    AppContainer *m_container;
    DevServerProcess *m_server;
};

class EpisodeListSetup : public QmlDevServerSetup {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // The base class goes first, as container() and server() are read right after it.
        QmlDevServerSetup::qmlEngineAvailable(engine);
        m_fixture = std::make_unique<EpisodeListFixture>(container(), server());
        // The context does not take ownership; m_fixture keeps the object alive for QML.
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }

    void cleanupTestCase()
    {
        // Dropped before the base class cleans up, while the pointers it holds are still valid.
        m_fixture.reset();
        QmlDevServerSetup::cleanupTestCase();
    }

private:
    std::unique_ptr<EpisodeListFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(episodeList, EpisodeListSetup)
#include "QmlTestMain.moc"
