#pragma once

#include "core/Context.h"
#include "http/Router.h"

#include <optional>

// The document database's REST subset: GET, PATCH (with or without an update mask), DELETE of a
// document and GET of a collection, kept in SQLite, behind the project's access rules.
class DocumentService {
public:
    explicit DocumentService(Context *context) : m_context(context) {}
    void addRoutes(Router &router);
    // Writes a document unless it exists, in which case only the fields named in `refresh` are
    // set. False when the fields are not valid typed values.
    bool seed(const QString &path, const QJsonObject &fields, const QStringList &refresh);

private:
    struct Stored {
        QJsonObject fields;
        QString createTime;
        QString updateTime;
    };
    HttpResponse handle(const HttpRequest &request, const Router::Params &params);
    HttpResponse getDocument(const QString &path);
    HttpResponse listCollection(const HttpRequest &request, const QString &path);
    HttpResponse patchDocument(const HttpRequest &request, const QString &path);
    HttpResponse deleteDocument(const QString &path);
    // An answer when the rules refuse the request, none when they allow it.
    std::optional<HttpResponse> refusal(const HttpRequest &request, const QStringList &segments, bool collection);

    std::optional<Stored> load(const QString &path) const;
    bool store(const QString &path, const Stored &stored);
    QString resourceName(const QString &path) const;
    QJsonObject documentJson(const QString &path, const Stored &stored) const;

    Context *m_context;
};
