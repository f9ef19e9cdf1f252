#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The tokens a consumed login code hands over.
struct ConsumedLoginCode {
    std::optional<QString> idToken;
    std::optional<QString> refreshToken;
};

// A login-code document as other devices write it, read from its fields (plain JSON, as
// FirestoreCodec::fromFirestoreFields gives them). Anyone may write such a document, so nothing in
// it is taken on trust: a session is adopted only from a document whose every field has the form a
// generating device gives it.
namespace LoginCodeDocument {

constexpr int kLifetimeSeconds = 300;
// How far the clocks of two devices may disagree.
constexpr int kClockSkewSeconds = 60;

// The user a session token names: the first text among "user_id", "sub", "email" and "uid" of its
// payload; none when it is not a three-part token with a readable payload.
std::optional<QString> userOf(const QString &token);

enum class Verdict {
    usable,
    used, // "used" is true
    expired, // "expiresAt" is missing, unreadable or past
    malformed, // anything else out of form: never signed in with
};

struct Reading {
    Verdict verdict = Verdict::malformed;
    ConsumedLoginCode tokens; // only for a usable document
    QString uid;
};

// Well-formed: "used" is a boolean; "expiresAt" a time at most the code's lifetime (and the clock
// skew) ahead of `now`; "idToken" a token of the user "uid" names; "refreshToken" absent or
// non-empty text; "email" absent or text.
Reading read(const QJsonObject &fields, const QDateTime &now);

} // namespace LoginCodeDocument
