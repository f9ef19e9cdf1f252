#include "core/models/MediaGroup.h"
#include "core/utils/VideoFormat.h"
#include "support/OfflineCopies.h"
#include "support/QmlDevServerSetup.h"

#include <QFileInfo>
#include <QQmlContext>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

// Offline copies on this device, as finished downloads leave them, for the downloads page.
class OfflineCopyFixture : public QObject {
    Q_OBJECT
public:
    explicit OfflineCopyFixture(AppContainer *container)
        : m_container(container)
    {
    }

    // A copy of a server file named `name`, titled `title` (none when empty), of `bytes` bytes.
    // Answers the record's id.
    Q_INVOKABLE QString plant(const QString &title, const QString &name, int bytes)
    {
        MediaFile file;
        file.path = QStringLiteral("/Movies/") + name;
        file.id = MediaGroup::idFromPath(file.path);
        file.name = name;
        if (!title.isEmpty())
            file.title = title;
        file.format = VideoFormatParsing::toVideoFormat(name).value_or(FileFormat::mp4);
        file.size = bytes;
        file.serverKey = QStringLiteral("s1");
        file.addedAt = QDateTime::fromSecsSinceEpoch(1700000000);
        m_paths.insert(file.id, OfflineCopies::plant(m_container, file, QByteArray(bytes, 'c')));
        return file.id;
    }
    Q_INVOKABLE bool hasKeys(const QString &id) const { return OfflineCopies::hasKeys(m_container, id); }
    Q_INVOKABLE bool fileExists(const QString &id) const { return QFileInfo::exists(m_paths.value(id)); }

private:
    AppContainer *m_container;
    QHash<QString, QString> m_paths;
};

// The QML tests of the settings screen and its pages, against a development back end on 127.0.0.1.
class SettingsSetup : public QmlDevServerSetup {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlDevServerSetup::qmlEngineAvailable(engine);
        m_copies = std::make_unique<OfflineCopyFixture>(container());
        engine->rootContext()->setContextProperty(QStringLiteral("offlineCopies"), m_copies.get());
    }

    void cleanupTestCase()
    {
        m_copies.reset();
        QmlDevServerSetup::cleanupTestCase();
    }

private:
    std::unique_ptr<OfflineCopyFixture> m_copies;
};

QUICK_TEST_MAIN_WITH_SETUP(settings, SettingsSetup)
#include "QmlTestMain.moc"
