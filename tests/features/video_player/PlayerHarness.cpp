#include "PlayerHarness.h"

#include "app/AppContainer.h"
#include "core/models/MediaGroup.h"
#include "features/video_player/MediaEngine.h"
#include "features/video_player/VideoPlayerRegistry.h"
#include "features/video_player/SoftwareVideoSurface.h"
#include "features/video_player/VideoSurface.h"

#include <QFileInfo>
#include <QUrl>
#include <clocale>

namespace PlayerTesting {

bool softwareGraphics()
{
    return qgetenv("CIRAVO_TEST_GRAPHICS") == "software";
}

bool prepareEngine(QString *error)
{
    QQuickWindow::setGraphicsApi(softwareGraphics() ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
    std::setlocale(LC_NUMERIC, "C");
    return MediaEngine::initializeOnce(error);
}

MediaFile fileFor(const QString &pathOrUrl, const QString &name)
{
    MediaFile file;
    file.path = pathOrUrl;
    file.id = MediaGroup::idFromPath(pathOrUrl);
    file.name = name.isEmpty() ? QFileInfo(QUrl(pathOrUrl).path()).fileName() : name;
    file.addedAt = QDateTime::currentDateTime();
    return file;
}

} // namespace PlayerTesting

PlayerHarness::PlayerHarness(AppContainer *container, const MediaFile &file, const QMap<QString, QString> &headers)
    : PlayerHarness(container->videoPlayers()->controllerSetup(), file, headers)
{
}

PlayerHarness::PlayerHarness(const VideoPlayerController::Setup &setup, const MediaFile &file,
                             const QMap<QString, QString> &headers)
    : m_window(std::make_unique<QQuickWindow>())
    , m_controller(std::make_unique<VideoPlayerController>(setup, file, headers))
{
    m_window->resize(640, 360);
    MediaPlayer *player = m_controller->player();
    if (PlayerTesting::softwareGraphics()) {
        auto *surface = new SoftwareVideoSurface(m_window->contentItem());
        surface->setPlayer(player);
        m_surface = surface;
    } else {
        auto *surface = new VideoSurface(m_window->contentItem());
        surface->setPlayer(player);
        m_surface = surface;
    }
    m_surface->setSize(QSizeF(640, 360));
    m_window->show();
}

PlayerHarness::~PlayerHarness()
{
    if (!m_controller->isDisposed())
        PlayerTesting::await(m_controller->dispose());
}
