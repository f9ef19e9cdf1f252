// Feeds arbitrary bytes to the reader of JSON Web Token payloads, both as a whole token and as the
// payload of a well-formed one, and checks that the reader agrees with a plain reading of UTF-8 JSON.
#include "FuzzCheck.h"
#include "core/utils/JwtHelper.h"

#include <QJsonDocument>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString asToken = QString::fromUtf8(bytes);
    JwtHelper::payload(asToken);
    JwtHelper::isExpired(asToken);
    JwtHelper::uid(asToken);

    const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.")
                          + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                          + QStringLiteral(".c2ln");
    // The reader takes UTF-8 text only (Qt's JSON reader alone would let stray bytes through).
    const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    const QJsonDocument json = QJsonDocument::fromJson(bytes);
    const std::optional<QJsonObject> payload = JwtHelper::payload(token);
    fuzzCheck(payload.has_value() == (utf8 && json.isObject()), "a payload reads exactly when it is a JSON object");
    if (!payload)
        return 0;
    fuzzCheck(*payload == json.object(), "the payload is the object");
    const std::optional<QString> uid = JwtHelper::uid(token);
    const QJsonValue userId = payload->value(QLatin1String("user_id"));
    if (userId.isString())
        fuzzCheck(uid == userId.toString(), "the uid is user_id");
    if (!payload->contains(QLatin1String("exp")))
        fuzzCheck(!JwtHelper::isExpired(token), "no exp never expires");
    return 0;
}
