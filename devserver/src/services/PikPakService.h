#pragma once

#include "core/Context.h"
#include "core/HostTree.h"
#include "http/Router.h"

#include <QDateTime>
#include <QSet>

// PikPak: captcha tokens (granted only for a valid `captcha_sign`, bound to one action and one
// device id), sign-in (400 on a wrong password), drive listings in pages with `next_page_token`,
// and file links in the host's three forms.
class PikPakService {
public:
    explicit PikPakService(Context *context);
    void addRoutes(Router &router);

    // The signature a client must send for this device id and timestamp.
    QString captchaSign(const QString &deviceId, const QString &timestamp) const;

    // Faults on demand.
    bool expireAccessToken(const QString &token) { return m_tokens.remove(token) > 0; }
    void expireAllAccessTokens() { m_tokens.clear(); }

private:
    HttpResponse captchaInit(const HttpRequest &request);
    HttpResponse signIn(const HttpRequest &request);
    HttpResponse listFiles(const HttpRequest &request);
    HttpResponse file(const HttpRequest &request, const QString &id);
    // An error answer when the request's captcha token does not cover this action and device.
    std::optional<HttpResponse> captchaRefusal(const HttpRequest &request, const QString &action) const;
    // The account of the bearer access token, or an error answer.
    std::optional<HttpResponse> accountOf(const HttpRequest &request, QString *topId) const;
    QJsonObject itemJson(const HostTree::Node *node) const;

    struct Account {
        QString email;
        QString passwordHash;
        QString userId;
        QString topId;
    };
    struct AccessToken {
        QString topId;
        QDateTime expires;
    };
    Context *m_context;
    QByteArray m_captchaKey;
    HostTree m_tree;
    QList<Account> m_accounts;
    QHash<QString, AccessToken> m_tokens;
    QHash<QString, QString> m_linkForms; // media path -> "medias" | "links" | "web_content_link" | "none"
    QSet<QString> m_trashed;             // media paths
};
