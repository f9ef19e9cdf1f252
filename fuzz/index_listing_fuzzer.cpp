// Feeds arbitrary bytes, read as an index server's answer, to the listing reader, and checks the
// paging it relies on: a next page is only ever asked for with a token that is there, and a token
// taken out of a next-page address is the one that was put in.
#include "FuzzCheck.h"
#include "core/net/IndexListing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QJsonDocument json = QJsonDocument::fromJson(bytes);
    const QJsonValue body = json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object());
    const IndexPage page = IndexPage::fromBody(body);
    fuzzCheck(!page.nextSkipToken || !page.nextSkipToken->isEmpty(), "a next page has a token");
    if (!page.items.isEmpty())
        fuzzCheck(json.isArray() || json.isObject(), "items come only from a list or an object");

    // The bytes as a next-page address, and as a token put into one.
    const QString text = QString::fromUtf8(bytes);
    const std::optional<QString> fromLink = IndexPage::skipTokenOf(text);
    fuzzCheck(!fromLink || !fromLink->isEmpty(), "an address never gives an empty token");
    const QString link = QStringLiteral("http://127.0.0.1:9/api?path=%2FA&$skiptoken=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(text));
    const std::optional<QString> token = IndexPage::skipTokenOf(link);
    // Addresses never carry noncharacters: they decode to replacement characters.
    const QList<uint> codePoints = text.toUcs4();
    if (std::any_of(codePoints.begin(), codePoints.end(), [](uint c) { return QChar::isNonCharacter(c); }))
        return 0;
    if (text.isEmpty())
        fuzzCheck(!token, "an empty token ends the paging");
    else
        fuzzCheck(token && *token == text,
                  "the token put into an address comes back out");
    return 0;
}
