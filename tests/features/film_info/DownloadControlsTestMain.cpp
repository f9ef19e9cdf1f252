#include "app/EngineSetup.h"
#include "core/models/MediaGroup.h"
#include "core/services/FileDownloadService.h"
#include "core/storage/PreferencesStore.h"
#include "support/OfflineCopies.h"
#include "support/OfflineSettings.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

// What the QML tests download and look at: records served by a scripted server (a small file at
// once, a large one slowly), a record that cannot be downloaded, and a copy already on disk.
class DownloadFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString smallJson MEMBER m_small CONSTANT)
    Q_PROPERTY(QString slowJson MEMBER m_slow CONSTANT)
    Q_PROPERTY(QString localJson MEMBER m_local CONSTANT)
    Q_PROPERTY(QString downloadedJson MEMBER m_downloaded CONSTANT)
public:
    explicit DownloadFixture(AppContainer *container)
        : m_container(container)
    {
        m_server.onRequest([this](ScriptedHttpServer::Exchange &x) {
            if (x.request.target.endsWith("/small.mp4")) {
                x.reply(200, QByteArray(200000, 's'), "video/mp4");
                return;
            }
            // 20 MB at 64 KB every 50 ms: long enough to be seen downloading and cancelled.
            x.beginReply(200, 20 * 1024 * 1024);
            auto *timer = new QTimer(x.socket);
            QPointer<QTcpSocket> socket = x.socket;
            QObject::connect(timer, &QTimer::timeout, timer, [socket] {
                if (socket)
                    socket->write(QByteArray(64 * 1024, 'w'));
            });
            timer->start(50);
        });
        m_small = record(m_server.baseUrl() + "/v/small.mp4", "Tập 1.mp4", QStringLiteral("Tập một")).toJsonString();
        m_slow = record(m_server.baseUrl() + "/v/slow.mkv", "Tập 2.mkv", std::nullopt).toJsonString();
        m_local = record("/home/user/Videos/own.mkv", "own.mkv", std::nullopt, false).toJsonString();

        MediaFile kept = record("url:https://example.test/kept.mkv", "Kept.Film.2020.mkv", QStringLiteral("Phim đã tải"));
        kept.format = FileFormat::mkv;
        kept.size = 3 * 1024 * 1024;
        OfflineCopies::plant(m_container, kept, QByteArray(3 * 1024 * 1024, 'k'));
        m_downloaded = kept.toJsonString();
    }

    Q_INVOKABLE bool hasOfflineKey(const QString &json) const
    {
        const auto row = OfflineCopies::row(m_container, MediaFile::fromJsonString(json)->id);
        return row && row->path;
    }
    // Files in the download folder other than finished copies (temporary parts).
    Q_INVOKABLE int partFiles() const
    {
        return QDir(m_container->downloadDir()).entryList({"*.part"}, QDir::Files | QDir::Hidden).size();
    }
    // A record of its own for a test, served like the small file.
    Q_INVOKABLE QString freshJson(const QString &name) const
    {
        return record(m_server.baseUrl() + "/v/" + name + "/small.mp4", name + ".mp4", std::nullopt).toJsonString();
    }
    Q_INVOKABLE QString idOf(const QString &json) const { return MediaFile::fromJsonString(json)->id; }

private:
    static MediaFile record(const QString &path, const QString &name, std::optional<QString> title, bool fromServer = true)
    {
        MediaFile file;
        file.path = path;
        file.id = MediaGroup::idFromPath(path);
        file.name = name;
        file.title = title;
        file.size = 200000;
        if (fromServer)
            file.serverKey = QString(); // a file-server record whose path is its address
        file.addedAt = QDateTime::fromSecsSinceEpoch(1700000000);
        return file;
    }

    AppContainer *m_container;
    ScriptedHttpServer m_server;
    QString m_small, m_slow, m_local, m_downloaded;
};

class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_container = std::make_unique<TestContainer>(offlineSettings());
        configureQmlEngine(*engine);
        m_fixture = std::make_unique<DownloadFixture>(m_container->get());
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }
    // The container goes before the application does, as in the program: the library store's
    // thread (which the download service starts) is ended by a job posted to it.
    void cleanupTestCase()
    {
        m_fixture.reset();
        m_container.reset();
    }

private:
    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<DownloadFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(downloadControls, Setup)
#include "DownloadControlsTestMain.moc"
