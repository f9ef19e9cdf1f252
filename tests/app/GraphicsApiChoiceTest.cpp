/*
 * Checks the choice between OpenGL and the software renderer. The table feeds choose() with
 * Machine values built by hand, so it covers machines unlike the one running the test. The last
 * test instead lets thisMachine() read the environment, which it sets first, and passes the result
 * to choose().
 */
#include "app/platform/GraphicsApiChoice.h"

#include <QTest>

using GraphicsApiChoice::Machine;

// Lets the enum be a column of the test table and be fetched from it.
Q_DECLARE_METATYPE(QSGRendererInterface::GraphicsApi)

class GraphicsApiChoiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosesByWhereOpenGlRuns_data()
    {
        QTest::addColumn<QByteArray>("quick");
        QTest::addColumn<QByteArray>("rhi");
        QTest::addColumn<QByteArray>("alwaysSoftware");
        QTest::addColumn<QByteArray>("gallium");
        QTest::addColumn<bool>("device");
        QTest::addColumn<QSGRendererInterface::GraphicsApi>("expected");
        const auto gl = QSGRendererInterface::OpenGL;
        const auto sw = QSGRendererInterface::Software;
        QTest::newRow("graphics device") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << true << gl;
        // With no variable set, the device alone decides.
        QTest::newRow("no graphics device") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << false << sw;
        QTest::newRow("software OpenGL asked for") << QByteArray() << QByteArray() << QByteArray("1") << QByteArray() << true << sw;
        QTest::newRow("software OpenGL: true") << QByteArray() << QByteArray() << QByteArray("true") << QByteArray() << true << sw;
        // The value counts, not merely the variable's presence: "0" leaves OpenGL in use.
        QTest::newRow("software OpenGL: 0") << QByteArray() << QByteArray() << QByteArray("0") << QByteArray() << true << gl;
        QTest::newRow("llvmpipe driver") << QByteArray() << QByteArray() << QByteArray() << QByteArray("llvmpipe") << true << sw;
        QTest::newRow("softpipe driver") << QByteArray() << QByteArray() << QByteArray() << QByteArray("softpipe") << true << sw;
        QTest::newRow("hardware driver") << QByteArray() << QByteArray() << QByteArray() << QByteArray("radeonsi") << true << gl;
        QTest::newRow("user wants software") << QByteArray("software") << QByteArray() << QByteArray() << QByteArray() << true << sw;
        // An explicit wish outranks the missing device: the same row without "rhi" gives software.
        QTest::newRow("user wants the default backend") << QByteArray("rhi") << QByteArray() << QByteArray() << QByteArray() << false << gl;
        QTest::newRow("user picked an RHI backend") << QByteArray() << QByteArray("opengl") << QByteArray() << QByteArray() << false << gl;
    }

    void choosesByWhereOpenGlRuns()
    {
        QFETCH(QByteArray, quick);
        QFETCH(QByteArray, rhi);
        QFETCH(QByteArray, alwaysSoftware);
        QFETCH(QByteArray, gallium);
        QFETCH(bool, device);
        QFETCH(QSGRendererInterface::GraphicsApi, expected);
        // Machine is filled by position and its first four values share a type, so a swapped pair
        // would still compile.
        QCOMPARE(GraphicsApiChoice::choose(Machine{quick, rhi, alwaysSoftware, gallium, device}), expected);
    }

    // The variables are read from this process's environment.
    void readsThisMachine()
    {
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        // Emptied so that a value inherited from the caller's environment cannot decide the
        // result.
        qputenv("QT_QUICK_BACKEND", "");
        const Machine machine = GraphicsApiChoice::thisMachine();
        QCOMPARE(machine.alwaysSoftwareGl, QByteArray("1"));
        QVERIFY(machine.quickBackend.isEmpty());
        QCOMPARE(GraphicsApiChoice::choose(machine), QSGRendererInterface::Software);
    }
};

QTEST_GUILESS_MAIN(GraphicsApiChoiceTest)
#include "GraphicsApiChoiceTest.moc"
