#pragma once

#include "core/Context.h"
#include "core/HostTree.h"
#include "http/Router.h"

#include <QDateTime>
#include <QSet>

// Fshare: sign-in (application key and user agent checked, wrong password -> 405), VIP download
// links (session cookie and token checked, `code` 123 for a password-protected file) and shared
// folder listings.
class FshareService {
public:
    explicit FshareService(Context *context);
    void addRoutes(Router &router);

    // Faults on demand: a session (by its token or session id), or all of them, end.
    bool expireSession(const QString &tokenOrSessionId);
    void expireAllSessions() { m_sessions.clear(); }

private:
    HttpResponse login(const HttpRequest &request);
    HttpResponse download(const HttpRequest &request);
    HttpResponse folder(const HttpRequest &request);

    struct Account {
        QString email;
        QString passwordHash;
    };
    struct Session {
        QString token;
        QString email;
        QDateTime expires;
    };
    Context *m_context;
    HostTree m_tree;
    QSet<QString> m_topFolders;
    QSet<QString> m_protected; // media paths
    QList<Account> m_accounts;
    QHash<QString, Session> m_sessions; // session id -> session
};
