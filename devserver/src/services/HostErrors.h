#pragma once

#include "http/HttpMessage.h"

#include <QJsonArray>
#include <QJsonObject>

// Google APIs' error form: {"error": {"code", "message", "errors": [{"message", "domain", "reason"}], "status"}}.
inline HttpResponse googleApiError(int status, const QString &message, const QString &reason, const QString &statusWord)
{
    const QJsonObject detail{{QStringLiteral("message"), message},
                             {QStringLiteral("domain"), QStringLiteral("global")},
                             {QStringLiteral("reason"), reason}};
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"),
                                                   QJsonObject{{QStringLiteral("code"), status},
                                                               {QStringLiteral("message"), message},
                                                               {QStringLiteral("errors"), QJsonArray{detail}},
                                                               {QStringLiteral("status"), statusWord}}}});
}

// The MIME type a host reports for a file name.
QString mimeTypeOfName(const QString &name);
