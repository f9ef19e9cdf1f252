#pragma once

#include "core/Context.h"
#include "http/Router.h"

// The back end's index servers: folder listings in pages ("/api", with "@odata.nextLink" and
// "$skiptoken") and raw files ("/api/raw", a 302 to a signed download address), over real folders.
class IndexService {
public:
    explicit IndexService(Context *context);
    void addRoutes(Router &router);

private:
    struct Server {
        QString root;
        int pageSize = 20;
        bool requireAuth = false;
    };
    HttpResponse list(const HttpRequest &request, const QString &key);
    HttpResponse raw(const HttpRequest &request, const QString &key);
    // The server and the absolute path of the request's "path", or an error answer.
    std::optional<HttpResponse> resolve(const HttpRequest &request, const QString &key, Server *server,
                                        QString *absolute) const;

    Context *m_context;
    QHash<QString, Server> m_servers;
};

// The signed download addresses of every host ("/files/<ticket>/<name>") and the image service.
class FileRoutes {
public:
    explicit FileRoutes(Context *context) : m_context(context) {}
    void addRoutes(Router &router);

private:
    Context *m_context;
};
