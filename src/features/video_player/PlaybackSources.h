#pragma once

#include "core/models/MediaFile.h"
#include "features/video_player/PlayAddress.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>


// What the player screen asks of the rest of the program before it can play a library file: an
// offline copy, the WebDAV address with its authorisation, a host or server file's play address,
// and whether the accounts a file needs are set up. The program's side lives with the service
// container; failures are the back-end client's exceptions (ApiException carries the sentence for
// the user).
class PlaybackSources : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The path of a complete offline copy of the file, or none.
    virtual QCoro::Task<std::optional<QString>> offlineCopy(MediaFile file) = 0;
    // The file's address on the user's WebDAV server and its authorisation header.
    virtual QCoro::Task<PlayAddress> webDavPlayInfo(MediaFile file) = 0;
    // A playable address for a file on Fshare, PikPak or a back-end file server.
    virtual QCoro::Task<QString> playUrl(MediaFile file) = 0;
    // For a path of an account host, makes sure an account is set up (asking the user when not) and
    // answers whether to go on; other paths answer yes.
    virtual QCoro::Task<bool> confirmAccounts(QString path) = 0;
};
