#pragma once

#include "core/Context.h"
#include "http/Router.h"

#include <QJsonArray>

// The back end's catalogue: posts by code, the index-server list, the metadata table (by id and
// by file name, with alternatives) and the Fshare configuration it hands out.
class CatalogueService {
public:
    explicit CatalogueService(Context *context);
    void addRoutes(Router &router);

private:
    HttpResponse post(const HttpRequest &request, const QString &code);
    HttpResponse servers(const HttpRequest &request);
    HttpResponse metadataById(const HttpRequest &request, const QString &type, const QString &id);
    HttpResponse metadataByName(const HttpRequest &request);
    HttpResponse fshareConfig(const HttpRequest &request);

    QJsonObject details(const QJsonObject &entry, const QString &language) const;

    Context *m_context;
    QJsonObject m_posts;
    QJsonObject m_servers;
    QJsonArray m_metadata;
};

// Words of a title or a release-style file name for matching: lower case, without diacritics,
// cut at the first season, episode, year or resolution marker.
QStringList titleWords(const QString &text, bool isFileName);
