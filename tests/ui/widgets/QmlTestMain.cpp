#include "app/EngineSetup.h"
#include "support/TestSupport.h"

#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

// Runs the QML tests of the shared pieces with a container of their own behind the singletons.
class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_container = std::make_unique<TestContainer>();
        configureQmlEngine(*engine);
    }

private:
    std::unique_ptr<TestContainer> m_container;
};

QUICK_TEST_MAIN_WITH_SETUP(widgets, Setup)
#include "QmlTestMain.moc"
