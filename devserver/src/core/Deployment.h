#pragma once

#include <QString>
#include <QStringList>

// The deployment values of the program that the devserver stands in for: the keys, salts and
// identifiers the real services check. Read from the program's built-in defaults (a resource).
struct Deployment {
    QString identityApiKey;
    QString cloudProjectId;
    QString tokenIssuerPrefix;
    QString googleApiKey;
    QString fshareDefaultUserAgent;
    QString fshareFallbackAppKey;
    QString pikpakClientId;
    QString pikpakPackageName;
    QStringList pikpakCaptchaSalts;

    static Deployment load();
    // The settings overlay (for the program's --config) that points every address at `base`.
    QByteArray configOverlay(const QString &base) const;
};
