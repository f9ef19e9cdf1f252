#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// Cover images for every screen: the network access of the QML engine goes through one size-bounded
// disk cache under the data dir, and a cover already in the cache is shown from there without asking
// the server again (image addresses do not change their picture). Screens load covers with
// CoverImage.qml, which decodes them beside the interface thread at the width the tile needs.
class CoverCache : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 kDefaultMaxBytes = 200LL * 1024 * 1024;

    explicit CoverCache(QString directory, qint64 maxBytes = kDefaultMaxBytes);
    QNetworkAccessManager *create(QObject *parent) override;

    QString directory() const { return m_directory; }
    qint64 maxBytes() const { return m_maxBytes; }

private:
    QString m_directory;
    qint64 m_maxBytes;
};

// A network access manager that answers GET requests from its cache whenever it can.
class CacheFirstAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};
