#pragma once

#include "app/EngineSetup.h"
#include "support/DevServer.h"
#include "support/TestSupport.h"

#include <QObject>
#include <QQmlEngine>
#include <memory>

// Set-up for Qt Quick Tests of screens: a container of their own whose services talk to a
// development back end on 127.0.0.1, and the program's QML engine configuration.
//   QUICK_TEST_MAIN_WITH_SETUP(name, QmlDevServerSetup)
class QmlDevServerSetup : public QObject {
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

protected:
    AppContainer *container() const { return m_container ? m_container->get() : nullptr; }
    DevServerProcess *server() const { return m_server.get(); }

private:
    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<TestContainer> m_container;
};
