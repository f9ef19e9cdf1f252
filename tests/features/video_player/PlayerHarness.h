#pragma once

#include "core/models/MediaFile.h"

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <QMap>
#include <QQuickWindow>
#include <memory>

class VideoPlayerController;
class VideoSurface;

namespace PlayerTesting {

// Once per test process, before any window exists: OpenGL for the scene graph, the "C" numeric
// locale the engine needs, and the engine itself.
bool prepareEngine(QString *error);

// A file record for a path or address, named as the library would name it.
MediaFile fileFor(const QString &pathOrUrl, const QString &name = {});

// Runs a task to its end in a nested event loop (tests only); a failure of the task is rethrown.
// (QCoro::waitFor of this QCoro version never returns when the task throws.)
template<typename T>
T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr failure;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    run();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void await(QCoro::Task<void> &&task)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    run();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace PlayerTesting

// A window showing one controller's video, as the player screen does.
class PlayerHarness {
public:
    explicit PlayerHarness(const MediaFile &file, const QMap<QString, QString> &headers = {});
    ~PlayerHarness(); // disposes the controller when the test has not

    VideoPlayerController *controller() const { return m_controller.get(); }
    QQuickWindow *window() const { return m_window.get(); }
    VideoSurface *surface() const { return m_surface; }

private:
    std::unique_ptr<QQuickWindow> m_window;
    VideoSurface *m_surface = nullptr;
    std::unique_ptr<VideoPlayerController> m_controller;
};
