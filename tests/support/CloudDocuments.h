#pragma once

#include "support/DevServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

// Direct access to the development back end's document database as one user, for setting up and
// checking cloud documents in tests (never for the code under test).
//
//   CloudDocuments docs = CloudDocuments::signIn(server, "a@ciravo.test", "secret-1");
//   docs.patch(docs.appDocument(), {{"fshareEmail", {{"stringValue", "f@x.vn"}}}});
class CloudDocuments {
public:
    CloudDocuments(const DevServerProcess &server, QString idToken, QString uid)
        : m_server(&server), m_idToken(std::move(idToken)), m_uid(std::move(uid))
    {
    }

    // Signs in with a password at the identity service; an empty token when that fails.
    static CloudDocuments signIn(const DevServerProcess &server, const QString &email, const QString &password)
    {
        const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
                               {QStringLiteral("returnSecureToken"), true}};
        const auto answer = server.call("POST",
                                        QStringLiteral("/identity/v1/accounts:signInWithPassword?key=")
                                            + server.settings().identityApiKey,
                                        QJsonDocument(body).toJson(), {{"Content-Type", "application/json"}});
        const QJsonObject json = answer.json();
        return CloudDocuments(server, json.value(QStringLiteral("idToken")).toString(),
                              json.value(QStringLiteral("localId")).toString());
    }

    const QString &uid() const { return m_uid; }
    const QString &idToken() const { return m_idToken; }
    QString appDocument() const { return QStringLiteral("users/") + m_uid + QStringLiteral("/apps/ciravo"); }

    DevServerProcess::Answer get(const QString &documentPath) const { return send("GET", documentPath); }
    DevServerProcess::Answer remove(const QString &documentPath) const { return send("DELETE", documentPath); }
    DevServerProcess::Answer patch(const QString &documentPath, const QJsonObject &fields,
                                   const QStringList &mask = {}) const
    {
        QString query;
        for (const QString &field : mask)
            query += (query.isEmpty() ? QStringLiteral("?") : QStringLiteral("&")) + QStringLiteral("updateMask.fieldPaths=") + field;
        return send("PATCH", documentPath + query,
                    QJsonDocument(QJsonObject{{QStringLiteral("fields"), fields}}).toJson(QJsonDocument::Compact));
    }
    // The decoded-free "fields" object of a document (empty when it does not exist).
    QJsonObject fields(const QString &documentPath) const
    {
        return get(documentPath).json().value(QStringLiteral("fields")).toObject();
    }

private:
    DevServerProcess::Answer send(const QByteArray &method, const QString &documentPathAndQuery,
                                  const QByteArray &body = {}) const
    {
        const QString prefix = QUrl(m_server->settings().documentsUrlPrefix()).path(QUrl::FullyEncoded);
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        if (!m_idToken.isEmpty())
            headers.append({"Authorization", "Bearer " + m_idToken.toUtf8()});
        return m_server->call(method, prefix + documentPathAndQuery, body, headers);
    }

    const DevServerProcess *m_server;
    QString m_idToken;
    QString m_uid;
};

inline QJsonObject stringValue(const QString &text)
{
    return QJsonObject{{QStringLiteral("stringValue"), text}};
}
