#pragma once

#include <QString>

class QQmlEngine;
class VideoPlayerRegistry;

// `ciravo play FILE_OR_URL`: registers the file with the player registry and opens the player route
// on it. False when the engine has no router.
bool openPlayTarget(QQmlEngine &engine, VideoPlayerRegistry &players, const QString &target);
