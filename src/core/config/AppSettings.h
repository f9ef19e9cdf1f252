#pragma once

#include <QString>
#include <QStringList>

// Values supplied at deployment. Built-in defaults come from defaults.json (a resource);
// `--config FILE` overlays any subset of the same keys. No other code holds an address, key or salt.
struct AppSettings {
    QString backendBaseUrl;
    QStringList externalApiDomains;
    QString identityBaseUrl;
    QString secureTokenBaseUrl;
    QString identityApiKey;
    QString documentDbBaseUrl;
    QString cloudProjectId;
    QString tokenIssuerPrefix;
    QString googleDriveApiBaseUrl;
    QString googleApiKey;
    QString graphApiBaseUrl;
    QString googleDriveWebHost;
    QString oneDriveShortLinkHost;
    QString oneDriveWebHost;
    QString sharePointDomainSuffix;
    QString fshareDomain;
    QString fshareApiBaseUrl;
    QString fshareWebBaseUrl;
    QString fshareDefaultUserAgent;
    QString fshareFallbackAppKey;
    QString fshareReferralNumber;
    QString pikpakUserApiBaseUrl;
    QString pikpakDriveApiBaseUrl;
    QString pikpakWebOrigin;
    QString pikpakPackageName;
    QString pikpakClientId;
    QString pikpakClientVersion;
    QStringList pikpakCaptchaSalts;
    QString imageServiceBaseUrl;
    // The metadata source's web site: its host name tells its title pages apart from names typed in
    // the metadata search, and its address makes the example in the search field's hint.
    QString metadataWebHost;
    QString metadataWebUrl;
    QString supportEmail;
    QString makerDomain;
    QString websiteUrl;
    QString fanpageUrl;

    // The built-in defaults.
    static AppSettings defaults();
    // Defaults overlaid with the keys of a JSON object file; returns false and sets *error when the
    // file cannot be read, is not a JSON object, or holds a value of the wrong type or an unknown key.
    static bool loadOverlay(const QString &path, AppSettings *settings, QString *error);
    // Overlays the keys of an already parsed object (same rules as loadOverlay).
    bool overlay(const class QJsonObject &object, QString *error);

    // Derived addresses shared by several services.
    QString documentsUrlPrefix() const; // <db>/v1/projects/<id>/databases/(default)/documents/
    QString googleDriveDownloadPrefix() const; // <drive api>/drive/
};
