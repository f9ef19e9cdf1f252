// The baseline for start-up figures: the smallest Qt Quick window this toolchain can show, measured
// the same way as the program (milliseconds from process start to the first frame). Drawn through
// OpenGL, Qt's default here, or with the software renderer when MINIMAL_WINDOW_GRAPHICS is "software".
#include "core/platform/ProcessClock.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>

int main(int argc, char *argv[])
{
    millisecondsSinceProcessStart();
    QQuickWindow::setGraphicsApi(qgetenv("MINIMAL_WINDOW_GRAPHICS") == "software" ? QSGRendererInterface::Software
                                                                                  : QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Window
        Window {
            width: 1200; height: 760; visible: true; color: "#100D0D"
            Text { anchors.centerIn: parent; text: "Ciravo"; color: "white"; font.pixelSize: 17 }
        }
    )");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    bool done = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (done)
            return;
        done = true;
        std::printf("%lld\n", static_cast<long long>(millisecondsSinceProcessStart()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }, Qt::QueuedConnection);
    return app.exec();
}
