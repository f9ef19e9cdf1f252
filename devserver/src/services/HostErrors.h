#pragma once

#include "http/HttpMessage.h"

#include <optional>

// The error forms of the Google APIs the devserver stands in for.
// {"error": {"code", "message", "status"}} (the document database, key refusals).
HttpResponse googleError(int status, const QString &message, const QString &statusWord);
// {"error": {"code", "message", "errors": [{"message", "domain", "reason"}], "status"}} (Drive).
HttpResponse googleApiError(int status, const QString &message, const QString &reason, const QString &statusWord);
// The refusal of a request whose "key" query parameter is missing (403) or not `expectedKey` (400).
std::optional<HttpResponse> apiKeyRefusal(const HttpRequest &request, const QString &expectedKey);

// The MIME type a host reports for a file name.
QString mimeTypeOfName(const QString &name);
