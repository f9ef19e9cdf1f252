#pragma once

#include "features/video_player/PlayAddress.h"

#include <QCoroTask>
#include <QUrl>

class QNetworkAccessManager;

// Credentials given for an address (the WebDAV server's Basic authorisation) belong to that
// address's origin. The media engine follows redirects with every header it was given, so an
// address with credentials is followed here first: each hop gets the credentials only when it is
// on the original origin, and the engine opens the final address, with the credentials only when
// that address is on the original origin too.
namespace RedirectProbe {

constexpr int kMaxHops = 10;
constexpr int kTimeoutMs = 8000;

// Whether one of the headers is a credential (Origins::isCredentialHeader).
bool carriesCredentials(const QMap<QString, QString> &headers);

// The address the engine should open and the headers it may send there. A failure of the probe
// keeps the address and its headers (the engine then reports the failure itself). `given` must
// live until the task has started.
QCoro::Task<PlayAddress> settle(QNetworkAccessManager *network, const PlayAddress &given);

} // namespace RedirectProbe
