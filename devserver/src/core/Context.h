#pragma once

#include "core/Database.h"
#include "core/Deployment.h"
#include "core/FileServing.h"
#include "core/IdentityAccounts.h"
#include "core/TokenService.h"

#include <QJsonObject>
#include <QString>

// What every service of the devserver shares.
struct Context {
    Deployment deployment;
    Database db;
    TokenService *tokens = nullptr;
    IdentityAccounts *accounts = nullptr;
    DownloadTickets *tickets = nullptr;
    QJsonObject seed;      // the demo data (or a test fixture); empty without --demo
    QString mediaRoot;     // the folder the demo data's "dir" entries are relative to
    bool testMode = false;

    QJsonObject section(const QString &name) const { return seed.value(name).toObject(); }
    // A seed folder ("dir") as an absolute path.
    QString mediaPath(const QString &relative) const { return mediaRoot + QLatin1Char('/') + relative; }
};
