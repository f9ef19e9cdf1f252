#pragma once

#include "core/Context.h"
#include "core/Faults.h"
#include "core/RequestLog.h"
#include "http/HttpServer.h"
#include "http/Router.h"

#include <QObject>
#include <memory>

class BackendAuthService;
class CatalogueService;
class IndexService;
class FileRoutes;
class DriveService;
class GraphService;
class FshareService;
class PikPakService;
class IdentityService;
class DocumentService;

struct Options {
    quint16 port = 0;
    QString dataDir;
    bool demo = false;
    QString demoFile;      // a seed file in the demo's form (default: the built-in demo data)
    QString mediaDir;      // the folder the demo data's files live in (default: <data>/media)
    bool testMode = false; // enables /__admin
    QString writeConfig;   // where to write the program's settings overlay
    QString webdavUrl;     // a WebDAV server the demo data's cloud documents may name ("{{webdav}}")
    qint64 maxBodyBytes = 4 * 1024 * 1024;
};

// The whole devserver: every service on one port under its own path prefix.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(Options options, QObject *parent = nullptr);
    ~DevServer() override;

    bool start(QString *error);
    QString baseUrl() const;

private:
    bool loadSeed(QString *error);
    bool ensureMedia(QString *error);
    void seedDocuments();
    QByteArray loadSecret(QString *error);
    void handle(const HttpRequest &request, const HttpReply &reply);
    void addAdminRoutes();
    HttpResponse index() const;

    Options m_options;
    Context m_context;
    std::unique_ptr<TokenService> m_tokens;
    std::unique_ptr<IdentityAccounts> m_accounts;
    std::unique_ptr<DownloadTickets> m_tickets;
    std::unique_ptr<BackendAuthService> m_backendAuth;
    std::unique_ptr<CatalogueService> m_catalogue;
    std::unique_ptr<IndexService> m_index;
    std::unique_ptr<FileRoutes> m_files;
    std::unique_ptr<DriveService> m_drive;
    std::unique_ptr<GraphService> m_graph;
    std::unique_ptr<FshareService> m_fshare;
    std::unique_ptr<PikPakService> m_pikpak;
    std::unique_ptr<IdentityService> m_identity;
    std::unique_ptr<DocumentService> m_documents;
    Router m_router;
    Router m_admin;
    FaultTable m_faults;
    RequestLog m_requests;
    HttpServer *m_http = nullptr;
};
