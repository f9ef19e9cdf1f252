#pragma once

#include "http/HttpMessage.h"

#include <QByteArray>
#include <QString>

// Serves a file from disk: HEAD, single byte ranges (206), unsatisfiable ranges (416).
HttpResponse serveFile(const HttpRequest &request, const QString &absolutePath);

// Joins a client-given path ("/A/B.mkv", "A/B") to a root folder. False when the path has a ".."
// segment, a NUL, or leads (through links) outside the root.
bool resolveInside(const QString &root, const QString &relativePath, QString *absolutePath);

// Signed, expiring download addresses: what a real host hands out as a pre-authorised link.
class DownloadTickets {
public:
    explicit DownloadTickets(const QByteArray &key) : m_key(key) {}
    // "<origin>/files/<ticket>/<file name>" for a file path relative to the media root.
    QString link(const QString &origin, const QString &mediaRelativePath, qint64 lifetimeSeconds = 6 * 3600) const;
    enum class Check { Valid, Invalid, Expired };
    Check open(const QString &ticket, QString *mediaRelativePath) const;

private:
    QByteArray m_key;
};
