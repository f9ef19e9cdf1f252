#pragma once

#include "core/models/MediaGroup.h"
#include "core/services/WebDavMultistatus.h"
#include "core/storage/Credentials.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>

class HttpClient;
class TokenStorage;

// One folder of a WebDAV server as library records: sub-folders and video files, each sorted by
// lower-cased name.
struct WebDavFolder {
    QList<MediaFile> files;
    QList<MediaGroup> groups;
};

// What a player or a download needs to fetch a WebDAV file: its address and the headers to send.
struct WebDavPlayInfo {
    QList<std::pair<QString, QString>> headers;
    QString url;
};

// Lists folders of the user's WebDAV server (typically a NAS on the home network) with PROPFIND and
// Basic authorisation. Server paths are the absolute, percent-decoded paths the server reports,
// without a trailing "/"; records carry them as "webdav:" + server path. Failures are ApiException
// with a sentence for the user, also for an answer that is not XML the reader accepts. Stateless apart
// from its own HTTP client, which never carries the account token.
class WebDavResolverService : public QObject {
    Q_OBJECT
public:
    explicit WebDavResolverService(TokenStorage *storage, QObject *parent = nullptr);
    ~WebDavResolverService() override;

    // The failure of every WebDAV operation when no server is stored.
    static const QString kNotConfigured;

    // The sub-folders and video files of one folder ("" or "/" for the root).
    QCoro::Task<WebDavFolder> listFolder(QString path);

    // The address and Basic authorisation header of a file path ("webdav:" + server path, or the
    // bare server path). ApiException when no server is stored.
    QCoro::Task<WebDavPlayInfo> playInfo(QString path);

    // The stored server and account, or ApiException when none is stored.
    QCoro::Task<WebDavCredentials> _requireCredentials();
    // "Basic " + Base64 of the UTF-8 bytes of username:password.
    static QString _basicAuthHeader(const QString &username, const QString &password);
    // The entries of a multistatus answer for `requestedPath`, without the folder itself and the
    // server's hidden and housekeeping entries. Throws XmlFormatError for malformed XML.
    static WebDavFolder _parseMultistatus(const QByteArray &xml, const QString &requestedPath);
    // The path without one final "/", unless it is one character or shorter.
    static QString _stripTrailingSlash(const QString &path);

    // The address of a server path: the server's origin (scheme, host and port) followed by the
    // path, each segment encoded so that names with spaces, "#", "?" or "%" reach the server as
    // themselves. Server paths are absolute: on a server mounted under a base path
    // ("http://nas:5005/dav") they already begin with that base, as the server reports them.
    static QString urlOf(const QString &serverUrl, const QString &serverPath);
    // The path a listing asks for: the given server path, or for "" and "/" the server's own root
    // (its base path, if it has one).
    static QString _requestPath(const QString &serverUrl, const QString &path);
    static QString _serverOrigin(const QString &serverUrl);

    HttpClient *http() const { return m_http; }

private:
    QPointer<TokenStorage> m_storage;
    HttpClient *m_http;
};
