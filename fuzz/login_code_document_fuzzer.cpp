// Feeds arbitrary JSON to the reader of login-code documents and checks that a session is adopted
// only from a document in form: a token of the user the document names, unused, unexpired and not
// outliving a code.
#include "FuzzCheck.h"
#include "core/services/LoginCodeDocument.h"

#include <QJsonDocument>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QJsonObject fields = document.object();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const LoginCodeDocument::Reading reading = LoginCodeDocument::read(fields, now);
    if (reading.verdict != LoginCodeDocument::Verdict::usable) {
        fuzzCheck(!reading.tokens.idToken && !reading.tokens.refreshToken, "only a usable document hands tokens over");
        return 0;
    }
    fuzzCheck(reading.tokens.idToken.has_value(), "a usable document has a token");
    fuzzCheck(LoginCodeDocument::userOf(*reading.tokens.idToken) == reading.uid, "the token is the named user's");
    fuzzCheck(!reading.uid.isEmpty(), "the user is named");
    fuzzCheck(fields.value(QStringLiteral("used")) == QJsonValue(false), "an unused code");
    const QDateTime expiresAt = QDateTime::fromString(fields.value(QStringLiteral("expiresAt")).toString(), Qt::ISODateWithMs);
    fuzzCheck(expiresAt.isValid() && expiresAt >= now
                  && expiresAt <= now.addSecs(LoginCodeDocument::kLifetimeSeconds + LoginCodeDocument::kClockSkewSeconds),
              "an unexpired code within its lifetime");
    return 0;
}
