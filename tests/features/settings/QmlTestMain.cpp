#include "app/EngineSetup.h"
#include "support/DevServer.h"
#include "support/TestSupport.h"

#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

// Runs the QML tests of the settings screen and its pages with a container of their own whose
// services talk to a development back end on 127.0.0.1.
class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_server = std::make_unique<DevServerProcess>();
        if (!m_server->start())
            qFatal("the development back end did not start: %s", qPrintable(m_server->errorString()));
        m_container = std::make_unique<TestContainer>(m_server->settings());
        configureQmlEngine(*engine);
    }

    void cleanupTestCase()
    {
        m_container.reset();
        m_server.reset();
    }

private:
    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<TestContainer> m_container;
};

QUICK_TEST_MAIN_WITH_SETUP(settings, Setup)
#include "QmlTestMain.moc"
