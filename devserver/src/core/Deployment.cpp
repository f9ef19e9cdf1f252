/*
 * Reads the deployment values from a JSON resource compiled into the program, and writes the
 * settings that send a client to this server instead of the real hosts. The two halves are
 * independent: the overlay is built from the base address alone and uses none of the loaded
 * values.
 */
#include "core/Deployment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

Deployment Deployment::load()
{
    QFile file(QStringLiteral(":/devserver/defaults.json"));
    file.open(QIODevice::ReadOnly);
    // A key that is absent, or whose value is not a string, ends up as an empty string in the
    // fields below.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    Deployment d;
    d.identityApiKey = o.value(QStringLiteral("identityApiKey")).toString();
    d.cloudProjectId = o.value(QStringLiteral("cloudProjectId")).toString();
    d.tokenIssuerPrefix = o.value(QStringLiteral("tokenIssuerPrefix")).toString();
    d.googleApiKey = o.value(QStringLiteral("googleApiKey")).toString();
    d.fshareDefaultUserAgent = o.value(QStringLiteral("fshareDefaultUserAgent")).toString();
    d.fshareFallbackAppKey = o.value(QStringLiteral("fshareFallbackAppKey")).toString();
    d.pikpakClientId = o.value(QStringLiteral("pikpakClientId")).toString();
    d.pikpakPackageName = o.value(QStringLiteral("pikpakPackageName")).toString();
    // The salts keep the order they have in the JSON array.
    for (const QJsonValue &salt : o.value(QStringLiteral("pikpakCaptchaSalts")).toArray())
        d.pikpakCaptchaSalts.append(salt.toString());
    return d;
}

QByteArray Deployment::configOverlay(const QString &base) const
{
    // Requests to the stand-ins of the outside hosts are "external" for the program: they must
    // never carry the session token. The program tests this by substring, so name the prefixes.
    const QString hostPart = QUrl(base).authority();
    // The authority includes the port but not the scheme: host localhost with port 8080 gives
    // "localhost:8080/gdrive/". The backend, identity, token, document and image prefixes are left
    // out, so they do not count as external.
    QJsonArray external;
    for (const char *prefix : {"/gdrive/", "/graph/", "/fshare-api/", "/fshare-web/", "/pikpak-user/",
                               "/pikpak-drive/"})
        external.append(hostPart + QLatin1String(prefix));
    // The base must not end in a slash, as each path begins with one. A prefix renamed here must
    // also be renamed in the external list above, or its requests stop matching it.
    const QJsonObject overlay{
        {QStringLiteral("backendBaseUrl"), base + QStringLiteral("/backend")},
        {QStringLiteral("externalApiDomains"), external},
        {QStringLiteral("identityBaseUrl"), base + QStringLiteral("/identity")},
        {QStringLiteral("secureTokenBaseUrl"), base + QStringLiteral("/securetoken")},
        {QStringLiteral("documentDbBaseUrl"), base + QStringLiteral("/firestore")},
        {QStringLiteral("googleDriveApiBaseUrl"), base + QStringLiteral("/gdrive")},
        {QStringLiteral("graphApiBaseUrl"), base + QStringLiteral("/graph")},
        {QStringLiteral("fshareApiBaseUrl"), base + QStringLiteral("/fshare-api")},
        {QStringLiteral("fshareWebBaseUrl"), base + QStringLiteral("/fshare-web")},
        {QStringLiteral("pikpakUserApiBaseUrl"), base + QStringLiteral("/pikpak-user")},
        {QStringLiteral("pikpakDriveApiBaseUrl"), base + QStringLiteral("/pikpak-drive")},
        {QStringLiteral("imageServiceBaseUrl"), base + QStringLiteral("/images")},
    };
    return QJsonDocument(overlay).toJson(QJsonDocument::Indented);
}
