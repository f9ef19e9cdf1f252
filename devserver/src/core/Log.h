#pragma once

#include <QLoggingCategory>

// One category per part of the devserver. Lines start with the bracketed tag of their part and
// never carry a password, a token or an Authorization header.
Q_DECLARE_LOGGING_CATEGORY(lcHttp)     // [http]
Q_DECLARE_LOGGING_CATEGORY(lcServer)   // [devserver]
Q_DECLARE_LOGGING_CATEGORY(lcBackend)  // [backend]
Q_DECLARE_LOGGING_CATEGORY(lcIdentity) // [identity]
Q_DECLARE_LOGGING_CATEGORY(lcDocs)     // [firestore]
Q_DECLARE_LOGGING_CATEGORY(lcHosts)    // [gdrive] [graph] [fshare] [pikpak]
