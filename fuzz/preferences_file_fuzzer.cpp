// Feeds arbitrary bytes, as the preferences file's text, to the reader that keeps long string lists
// as text. Property: whatever it keeps, the document means exactly what the toolkit's JSON reader
// makes of the whole (the same values, or refused alike), and written back it reads as the toolkit's
// own writing of it.
#include "FuzzCheck.h"
#include "core/storage/PreferencesFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdint>

namespace {

std::optional<QJsonObject> readWhole(const QByteArray &document)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char *>(data), qsizetype(size));
    const PreferencesFile::Split split = PreferencesFile::split(document, 0);
    const std::optional<QJsonObject> whole = readWhole(document);
    const std::optional<QJsonObject> rest = readWhole(split.rest);
    fuzzCheck(whole.has_value() == rest.has_value(), "the rest is refused exactly when the whole is");
    if (split.lists.isEmpty())
        fuzzCheck(split.rest == document, "a document with no kept list is answered whole");
    if (!whole)
        return 0;

    QJsonObject parts = *rest;
    for (auto it = split.lists.constBegin(); it != split.lists.constEnd(); ++it) {
        fuzzCheck(parts.value(it.key()) == QJsonValue(QJsonArray()), "a kept list leaves an empty list in the rest");
        const std::optional<QStringList> strings = it->decode();
        fuzzCheck(strings.has_value(), "a kept list decodes");
        parts.insert(it.key(), QJsonArray::fromStringList(*strings));
    }
    // Compared as the values readers get: the toolkit keeps a string's leading byte order mark in
    // what it stores, but not in the string it answers.
    const QVariantMap meaning = whole->toVariantMap();
    fuzzCheck(parts.toVariantMap() == meaning, "the parts mean what the whole means");

    // Written back, it reads as the toolkit's own writing of the whole reads (which is not always
    // the same as the whole: a key "\uFEFF:" comes back as ":").
    const std::optional<QJsonObject> written = readWhole(PreferencesFile::compose(*rest, split.lists));
    const std::optional<QJsonObject> writtenByToolkit = readWhole(QJsonDocument(*whole).toJson(QJsonDocument::Compact));
    fuzzCheck(written.has_value() && writtenByToolkit.has_value()
                  && written->toVariantMap() == writtenByToolkit->toVariantMap(),
              "written back, the document reads as the toolkit's own writing of it");
    return 0;
}
