// Reads arbitrary bytes as a film and as a series twice: straight from the text (what the library
// does at start-up) and through QJsonDocument. Both must give the same record or the same reason.
// Where the text reader takes a text on, every value it holds must also read as QJsonDocument reads it.
#include "FuzzCheck.h"

#include "core/models/JsonFieldReader.h"
#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/RecordJson.h"
#include "core/utils/JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Field equality beyond the written text: the one field whose text could hide a difference is the
// sign of a zero rating.
bool sameFields(const MediaFile &, const MediaFile &)
{
    return true;
}

bool sameFields(const MediaGroup &a, const MediaGroup &b)
{
    if (a.rating.has_value() != b.rating.has_value())
        return false;
    return !a.rating || (*a.rating == *b.rating && std::signbit(*a.rating) == std::signbit(*b.rating));
}

template <typename Record>
void checkAgreement(const QByteArray &bytes, const char *recordName)
{
    const ReadResult<Record> direct = Record::fromJsonUtf8(bytes);
    const ReadResult<Record> reference = RecordJson::fromUtf8TextViaDocument<Record>(bytes, recordName);
    if (direct.ok() != reference.ok() || direct.error() != reference.error()) {
        std::fprintf(stderr, "text reader: %s\nQJsonDocument: %s\n", qPrintable(direct.error()),
                     qPrintable(reference.error()));
    }
    fuzzCheck(direct.ok() == reference.ok(), "both readers take the record, or neither");
    fuzzCheck(direct.error() == reference.error(), "both readers give the same reason");
    if (!direct.ok())
        return;
    if (direct->toJsonString() != reference->toJsonString()) {
        std::fprintf(stderr, "text reader: %s\nQJsonDocument: %s\n", qPrintable(direct->toJsonString()),
                     qPrintable(reference->toJsonString()));
    }
    fuzzCheck(direct->toJsonString() == reference->toJsonString(), "both readers read the same record");
    fuzzCheck(sameFields(*direct, *reference), "both readers read the same fields");
}

// Every key a record reads, and a few others.
const char *const kKeys[] = {"id", "name", "path", "size", "format", "category", "duration", "addedAt",
                             "serverKey", "coverPath", "title", "sourceCode", "folderPath", "backdropPath",
                             "description", "genre", "info", "artist", "publisher", "isMovie", "episodeCount",
                             "preloadedEpisodes", "year", "rating", "totalEpisodes", "", "a"};

// A value read straight from text against the one QJsonDocument reads: same type, same text.
void checkValue(const JsonTextValue &direct, const QJsonValue &reference)
{
    fuzzCheck(direct.isUndefined() == reference.isUndefined() && direct.isNull() == reference.isNull()
                  && direct.isBool() == reference.isBool() && direct.isDouble() == reference.isDouble()
                  && direct.isString() == reference.isString() && direct.isArray() == reference.isArray()
                  && direct.isObject() == reference.isObject(),
              "a value has the type QJsonDocument gives it");
    fuzzCheck(direct.toString() == reference.toString(), "a string reads as QJsonDocument reads it");
    fuzzCheck(direct.toBool() == reference.toBool(), "a boolean reads as QJsonDocument reads it");
    const double a = direct.toDouble();
    const double b = reference.toDouble();
    fuzzCheck((a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b)),
              "a number reads as QJsonDocument reads it");
    fuzzCheck(JsonValues::asInteger(direct) == JsonValues::asInteger(reference), "an integer reads alike");
    fuzzCheck(JsonValues::compactText(direct) == JsonValues::compactText(reference), "a value writes alike");
}

void checkDocument(const QByteArray &bytes)
{
    const JsonTextDocument document(bytes);
    if (!document.isObject())
        return;
    QJsonParseError error{};
    const QJsonDocument reference = QJsonDocument::fromJson(bytes, &error);
    fuzzCheck(error.error == QJsonParseError::NoError && reference.isObject(),
              "a text the text reader takes is an object to QJsonDocument");
    const JsonTextObject object = document.root().toObject();
    for (const char *key : kKeys) {
        const QLatin1String name(key);
        checkValue(object.value(name), reference.object().value(name));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkDocument(bytes);
    checkAgreement<MediaFile>(bytes, "MediaFile");
    checkAgreement<MediaGroup>(bytes, "MediaGroup");
    return 0;
}
