// The QML tests of the account dialogs, the source menu and the drive explorer pages, with a
// container of their own behind the singletons, the development back end for the file hosts and a
// real WebDAV server (rclone) for the explorer. With CIRAVO_SCREENSHOT_DIR set, the look tests also
// save what they render there.

#include "app/EngineSetup.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/AsyncValue.h"
#include "features/home/HomeNotifier.h"
#include "support/DevServer.h"
#include "support/FileTree.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"
#include "support/WebDavServer.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

// What the QML tests arrange before they look: stored and suggested accounts, and the address of
// the WebDAV server.
class Fixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString webdavUrl READ webdavUrl CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
public:
    Fixture(TestContainer *container, DevServerProcess *server, QString webdavUrl)
        : m_container(container)
        , m_server(server)
        , m_webdavUrl(std::move(webdavUrl))
    {
    }
    QString webdavUrl() const { return m_webdavUrl; }
    QString screenshotDir() const { return qEnvironmentVariable("CIRAVO_SCREENSHOT_DIR"); }

    // Holds the file host's sign-in back for a while (the dialog's spinner).
    Q_INVOKABLE void delayFshareSignIn(int ms)
    {
        m_server->addFault({{"path", "/fshare-api/api/user/login"}, {"delayMs", ms}});
    }
    // The PikPak host answers the next folder listings with a server error.
    Q_INVOKABLE void failPikPakListings(int times)
    {
        m_server->addFault({{"path", "/pikpak-drive/drive/v1/files"}, {"method", "GET"}, {"status", 500},
                            {"times", times}});
    }
    Q_INVOKABLE void clearFaults() { m_server->clearFaults(); }

    // Clears every stored and suggested account.
    Q_INVOKABLE void clearAccounts()
    {
        TokenStorage *s = storage();
        TestAwait::await(s->deleteFshareCredentials());
        TestAwait::await(s->deletePikPakCredentials());
        TestAwait::await(s->deleteWebDavCredentials());
        TestAwait::await(s->deleteSuggestedFshareCredentials());
        TestAwait::await(s->deleteSuggestedPikPakCredentials());
        TestAwait::await(s->deleteSuggestedWebDavCredentials());
        invalidate();
    }
    Q_INVOKABLE void suggestFshare(const QString &email, const QString &password)
    {
        TestAwait::await(storage()->saveSuggestedFshareCredentials(email, password));
        invalidate();
    }
    Q_INVOKABLE void suggestWebDav(const QString &serverUrl, const QString &user, const QString &password)
    {
        TestAwait::await(storage()->saveSuggestedWebDavCredentials(serverUrl, user, password));
    }
    Q_INVOKABLE void storeFshare(const QString &email, const QString &password)
    {
        TestAwait::await(storage()->saveFshareCredentials(email, password));
        invalidate();
    }
    Q_INVOKABLE void storePikPak(const QString &email, const QString &password)
    {
        TestAwait::await(storage()->savePikPakCredentials(email, password));
        invalidate();
    }
    Q_INVOKABLE void storeWebDav(const QString &serverUrl, const QString &user, const QString &password)
    {
        TestAwait::await(storage()->saveWebDavCredentials(serverUrl, user, password));
        invalidate();
    }
    Q_INVOKABLE QString storedWebDavServer()
    {
        const auto server = TestAwait::await(storage()->getWebDavCredentials());
        return server ? server->serverUrl : QString();
    }
    Q_INVOKABLE QStringList libraryFilePaths()
    {
        QStringList paths;
        for (const MediaFile &f : (*m_container)->home()->state().movieFiles())
            paths.append(f.path);
        return paths;
    }
    Q_INVOKABLE QStringList libraryGroupPaths()
    {
        QStringList paths;
        for (const MediaGroup &g : (*m_container)->home()->state().tvGroups())
            paths.append(g.folderPath);
        return paths;
    }

private:
    TokenStorage *storage() { return (*m_container)->tokenStorage(); }
    void invalidate()
    {
        (*m_container)->fshareCredentials()->invalidate();
        (*m_container)->pikpakCredentials()->invalidate();
        (*m_container)->webdavCredentials()->invalidate();
        (*m_container)->fshareSuggestedCredentials()->invalidate();
        (*m_container)->pikpakSuggestedCredentials()->invalidate();
    }

    TestContainer *m_container;
    DevServerProcess *m_server;
    QString m_webdavUrl;
};

class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    // The program's controls style, so that the pieces look and behave as in the program.
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        const QString r = m_root.path();
        for (const QString &name : {QStringLiteral("/Movies/Harbor.Lights.2019.mkv"), QStringLiteral("/Movies/Paper.Moon.2021.mp4"),
                                    QStringLiteral("/Series/Tidewater.S01/Tidewater.S01E01.mkv"),
                                    QStringLiteral("/Movies/The.Extraordinarily.Long.Named.Director.Cut.Of.A.Film.That.Never.Ends.2160p.UHD.BluRay.x265.mkv")}) {
            if (!writeTreeFile(r + name, 4096))
                qFatal("cannot write %s", qPrintable(name));
        }
        QDir().mkpath(r + QStringLiteral("/Empty"));
        if (!m_webdav.start(r, QStringLiteral("nas-user"), QStringLiteral("nas-pass")))
            qFatal("WebDAV server: %s", qPrintable(m_webdav.errorString()));
        if (!m_server.start())
            qFatal("development back end: %s", qPrintable(m_server.errorString()));
        m_container = std::make_unique<TestContainer>(m_server.settings());
        m_fixture = std::make_unique<Fixture>(m_container.get(), &m_server, m_webdav.baseUrl());
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
        configureQmlEngine(*engine);
    }

private:
    QTemporaryDir m_root;
    DevServerProcess m_server;
    WebDavServerProcess m_webdav;
    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<Fixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(host_accounts, Setup)
#include "QmlTestMain.moc"
