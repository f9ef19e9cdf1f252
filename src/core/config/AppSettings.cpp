/*
 * Turns JSON objects into settings through one table that ties each key to a member of
 * AppSettings. A file is parsed to an object, and overlay then looks up each key, checks the
 * value's type and writes the member. The built-in defaults and a user's file take this same path,
 * but a fault in the first ends the program while a fault in the second is reported to the caller.
 * The error pointers are written without a check, so callers must pass a real string.
 */
#include "core/config/AppSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Exactly one of the two member pointers is set in a row, and that choice is also the type check:
// text expects a JSON string, list an array of strings.
struct Field {
    const char *key;
    QString AppSettings::*text = nullptr;
    QStringList AppSettings::*list = nullptr;
};

// A new setting needs a row here as well as its member, or overlay rejects its key as unknown.
// List settings put nullptr in the text place.
const Field kFields[] = {
    {"backendBaseUrl", &AppSettings::backendBaseUrl},
    {"externalApiDomains", nullptr, &AppSettings::externalApiDomains},
    {"identityBaseUrl", &AppSettings::identityBaseUrl},
    {"secureTokenBaseUrl", &AppSettings::secureTokenBaseUrl},
    {"identityApiKey", &AppSettings::identityApiKey},
    {"documentDbBaseUrl", &AppSettings::documentDbBaseUrl},
    {"cloudProjectId", &AppSettings::cloudProjectId},
    {"tokenIssuerPrefix", &AppSettings::tokenIssuerPrefix},
    {"googleDriveApiBaseUrl", &AppSettings::googleDriveApiBaseUrl},
    {"googleApiKey", &AppSettings::googleApiKey},
    {"graphApiBaseUrl", &AppSettings::graphApiBaseUrl},
    {"googleDriveWebHost", &AppSettings::googleDriveWebHost},
    {"oneDriveShortLinkHost", &AppSettings::oneDriveShortLinkHost},
    {"oneDriveWebHost", &AppSettings::oneDriveWebHost},
    {"sharePointDomainSuffix", &AppSettings::sharePointDomainSuffix},
    {"fshareDomain", &AppSettings::fshareDomain},
    {"fshareApiBaseUrl", &AppSettings::fshareApiBaseUrl},
    {"fshareWebBaseUrl", &AppSettings::fshareWebBaseUrl},
    {"fshareDefaultUserAgent", &AppSettings::fshareDefaultUserAgent},
    {"fshareFallbackAppKey", &AppSettings::fshareFallbackAppKey},
    {"fshareReferralNumber", &AppSettings::fshareReferralNumber},
    {"pikpakUserApiBaseUrl", &AppSettings::pikpakUserApiBaseUrl},
    {"pikpakDriveApiBaseUrl", &AppSettings::pikpakDriveApiBaseUrl},
    {"pikpakWebOrigin", &AppSettings::pikpakWebOrigin},
    {"pikpakPackageName", &AppSettings::pikpakPackageName},
    {"pikpakClientId", &AppSettings::pikpakClientId},
    {"pikpakClientVersion", &AppSettings::pikpakClientVersion},
    {"pikpakCaptchaSalts", nullptr, &AppSettings::pikpakCaptchaSalts},
    {"imageServiceBaseUrl", &AppSettings::imageServiceBaseUrl},
    {"metadataWebHost", &AppSettings::metadataWebHost},
    {"metadataWebUrl", &AppSettings::metadataWebUrl},
    {"supportEmail", &AppSettings::supportEmail},
    {"makerDomain", &AppSettings::makerDomain},
    {"websiteUrl", &AppSettings::websiteUrl},
    {"fanpageUrl", &AppSettings::fanpageUrl},
};

// Compares keys exactly, case included, and returns null for an unknown one.
const Field *findField(const QString &key)
{
    for (const Field &f : kFields) {
        if (key == QLatin1String(f.key))
            return &f;
    }
    return nullptr;
}

bool parseObjectFile(const QString &path, QJsonObject *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open settings file %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Both tests are needed: a file holding [1] parses without an error but is not an object.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("settings file %1 is not a JSON object: %2")
                     .arg(path, parseError.errorString());
        return false;
    }
    *out = doc.object();
    return true;
}

} // namespace

// Writes members as it goes, so after a failure the keys already visited keep their new values.
// With a valid "cloudProjectId" followed by an unknown "zzz", the project id has changed although
// the result is false. Callers that need all or nothing must work on a copy.
bool AppSettings::overlay(const QJsonObject &object, QString *error)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const Field *field = findField(it.key());
        if (!field) {
            *error = QStringLiteral("unknown settings key \"%1\"").arg(it.key());
            return false;
        }
        if (field->text) {
            if (!it.value().isString()) {
                *error = QStringLiteral("settings key \"%1\" must be a string").arg(it.key());
                return false;
            }
            this->*(field->text) = it.value().toString();
        } else {
            if (!it.value().isArray()) {
                *error = QStringLiteral("settings key \"%1\" must be a list of strings").arg(it.key());
                return false;
            }
            // Collected apart so that a bad element leaves the member untouched. The finished list
            // replaces the old one rather than adding to it, so [] clears it.
            QStringList values;
            for (const QJsonValue &v : it.value().toArray()) {
                if (!v.isString()) {
                    *error = QStringLiteral("settings key \"%1\" must be a list of strings").arg(it.key());
                    return false;
                }
                values.append(v.toString());
            }
            this->*(field->list) = values;
        }
    }
    return true;
}

AppSettings AppSettings::defaults()
{
    // The resource is read and checked on the first call only; later calls copy the finished
    // value.
    static const AppSettings builtIn = [] {
        AppSettings s;
        QJsonObject object;
        QString error;
        if (!parseObjectFile(QStringLiteral(":/qt/qml/Ciravo/core/config/defaults.json"), &object, &error)
            || !s.overlay(object, &error))
            qFatal("built-in settings are broken: %s", qPrintable(error));
        return s;
    }();
    return builtIn;
}

bool AppSettings::loadOverlay(const QString &path, AppSettings *settings, QString *error)
{
    QJsonObject object;
    if (!parseObjectFile(path, &object, error))
        return false;
    // Overlaying a copy keeps *settings unchanged when any key is refused.
    AppSettings merged = *settings;
    if (!merged.overlay(object, error))
        return false;
    *settings = merged;
    return true;
}

QString AppSettings::documentsUrlPrefix() const
{
    // The base address must not end in a slash, since the joined part starts with one. Base "B"
    // and project "p" give "B/v1/projects/p/databases/(default)/documents/", ready for a document
    // path to be appended.
    return documentDbBaseUrl + QStringLiteral("/v1/projects/") + cloudProjectId
        + QStringLiteral("/databases/(default)/documents/");
}

QString AppSettings::googleDriveDownloadPrefix() const
{
    return googleDriveApiBaseUrl + QStringLiteral("/drive/");
}
