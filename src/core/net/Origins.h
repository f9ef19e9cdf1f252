#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where credentials may go: a header that proves who we are is sent to the origin (scheme, host
// and port) it was meant for, and to no other, even when a server redirects there.
namespace Origins {

bool sameOrigin(const QUrl &a, const QUrl &b);

// Authorization, Proxy-Authorization and Cookie (any case).
bool isCredentialHeader(QStringView name);

// Headers that say nothing about who is asking and may follow a redirect to another origin.
bool isPlainHeader(const QByteArray &name);

} // namespace Origins
