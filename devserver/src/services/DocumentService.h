#pragma once

#include "core/Context.h"
#include "http/Router.h"

#include <QHash>
#include <QJsonObject>
#include <optional>

// The document database's REST subset: GET, PATCH (with or without an update mask), DELETE of a
// document and GET of a collection, kept in SQLite, behind the project's access rules.
class DocumentService {
public:
    // Requests on login codes (of any method) one client may make in a minute, and one code may
    // receive: a person types a handful, while trying every code of 4 characters would take a
    // million.
    static constexpr int kCodeRequestsPerMinute = 120;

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

    // A code whose expiry is missing, unreadable or past.
    static bool codeExpired(const QJsonObject &fields);

    // Requests per minute, counted by a name (a client, a code).
    class RequestQuota {
    public:
        bool allow(const QString &name);

    private:
        qint64 m_minute = 0;
        QHash<QString, int> m_requests;
    };

    Context *m_context;
    RequestQuota m_codeRequestsByClient;
    RequestQuota m_codeRequestsByCode;
};
