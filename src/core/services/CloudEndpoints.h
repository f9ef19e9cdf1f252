#pragma once

#include "core/net/HttpTypes.h"
#include "core/net/FirebaseTokenService.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

struct AppSettings;

// Addresses and request forms shared by the callers of the identity service and the document
// database (accounts, login codes, library sync). These go through a plain HTTP client, not the
// back-end client: no session token is added and no answer is retried.
namespace CloudEndpoints {

// The identity service endpoint ("v1/accounts:signUp") with the API key as query.
QString identityUrl(const AppSettings &settings, const QString &endpoint);
// The address of a document or collection ("users/<uid>/apps/ciravo").
QString documentUrl(const AppSettings &settings, const QString &documentPath);

// A request whose every status is handed back (none is turned into a failure), with the identity
// token as bearer when one is given and a JSON body when one is given.
std::shared_ptr<HttpRequest> request(const QByteArray &method, const QString &url,
                                     const std::optional<QString> &idToken = std::nullopt);

// A time as the document database's timestamps are written: UTC, ISO-8601, milliseconds, "Z".
QString utcTimestamp(const QDateTime &time);

// Whether the token is an identity token of the identity service: its payload's "iss" claim starts
// with the service's issuer prefix. Any token whose payload cannot be read is not one.
bool isIdentityToken(const AppSettings &settings, const QString &token);

// "FirebaseTokenStatus.invalidCredential", for the log.
QString statusText(FirebaseTokenStatus status);

} // namespace CloudEndpoints
