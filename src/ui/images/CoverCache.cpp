/*
 * Builds network managers that share one cache directory and make GET requests prefer the disk
 * copy, while other operations pass through unchanged.
 */
#include "ui/images/CoverCache.h"

#include <QDir>
#include <QNetworkDiskCache>
#include <QNetworkRequest>

CoverCache::CoverCache(QString directory, qint64 maxBytes)
    : m_directory(std::move(directory))
    , m_maxBytes(maxBytes)
{
}

QNetworkAccessManager *CoverCache::create(QObject *parent)
{
    auto *manager = new CacheFirstAccessManager(parent);
    // Parented to the manager, so each manager owns its cache object and both go together.
    auto *cache = new QNetworkDiskCache(manager);
    QDir().mkpath(m_directory);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(m_maxBytes);
    manager->setCache(cache);
    return manager;
}

QNetworkReply *CacheFirstAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                      QIODevice *outgoingData)
{
    if (op != GetOperation)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    // The request arrives const, so a copy carries the attribute; on a cache miss PreferCache
    // still goes to the network.
    QNetworkRequest cached(request);
    cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    return QNetworkAccessManager::createRequest(op, cached, outgoingData);
}
