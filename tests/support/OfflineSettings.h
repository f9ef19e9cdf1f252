#pragma once

#include "core/config/AppSettings.h"

// The built-in settings with every outside service moved to a closed port of 127.0.0.1, for tests
// that must not reach any service (a request made by mistake fails at once, on this machine).
inline AppSettings offlineSettings()
{
    AppSettings s = AppSettings::defaults();
    const QString nowhere = QStringLiteral("http://127.0.0.1:9");
    s.backendBaseUrl = nowhere;
    s.identityBaseUrl = nowhere + QStringLiteral("/identity");
    s.secureTokenBaseUrl = nowhere + QStringLiteral("/securetoken");
    s.documentDbBaseUrl = nowhere + QStringLiteral("/firestore");
    return s;
}
