#pragma once

#include <QByteArray>
#include <QString>

// Digests, random values and password hashing for the devserver.
namespace Crypto {

QByteArray randomBytes(int count);
// Random text of `length` characters drawn from `alphabet`.
QString randomText(int length, QStringView alphabet);
QString randomBase64Url(int byteCount);

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
QByteArray sha256(const QByteArray &data);
QString sha256Hex(const QByteArray &data);
QString md5Hex(const QByteArray &data);
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

QByteArray base64UrlEncode(const QByteArray &data);
// Accepts padded and unpadded base64url; false on any character outside the alphabet.
bool base64UrlDecode(const QByteArray &text, QByteArray *out);

// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>", with a fresh random salt.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &stored);

} // namespace Crypto
