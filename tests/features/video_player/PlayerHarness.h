#pragma once

#include "core/models/MediaFile.h"
#include "features/video_player/VideoPlayerController.h"

#include "support/TestAwait.h"

#include <QMap>
#include <QQuickWindow>
#include <memory>

class AppContainer;
class QQuickItem;

namespace PlayerTesting {

// Once per test process, before any window exists: the scene graph's graphics API (OpenGL, or the
// software renderer when CIRAVO_TEST_GRAPHICS is "software"), the "C" numeric locale the engine
// needs, and the engine itself.
bool prepareEngine(QString *error);
// Whether this test process draws with the software renderer.
bool softwareGraphics();

// A file record for a path or address, named as the library would name it.
MediaFile fileFor(const QString &pathOrUrl, const QString &name = {});

using TestAwait::await;

} // namespace PlayerTesting

// A window showing one controller's video, as the player screen does (with the surface made for
// the scene graph's graphics API). The controller has the setup the container gives the player
// screen's controllers.
class PlayerHarness {
public:
    PlayerHarness(AppContainer *container, const MediaFile &file, const QMap<QString, QString> &headers = {});
    PlayerHarness(const VideoPlayerController::Setup &setup, const MediaFile &file,
                  const QMap<QString, QString> &headers = {});
    ~PlayerHarness(); // disposes the controller when the test has not

    VideoPlayerController *controller() const { return m_controller.get(); }
    QQuickWindow *window() const { return m_window.get(); }
    QQuickItem *surface() const { return m_surface; }

private:
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_surface = nullptr;
    std::unique_ptr<VideoPlayerController> m_controller;
};
