// Feeds arbitrary text, as a field path of an update mask sent to the development back end's
// document database, to its field-path reader and the updates along a path: a path read in
// segments reads back from its quoted form, and a value set at a path is found there until removed.
#include "FuzzCheck.h"
#include "services/DocumentValues.h"

#include <QJsonObject>
#include <cstdint>

namespace {

QString quoted(const QStringList &segments)
{
    QStringList parts;
    for (QString s : segments) {
        s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        s.replace(QLatin1Char('`'), QStringLiteral("\\`"));
        parts.append(QLatin1Char('`') + s + QLatin1Char('`'));
    }
    return parts.join(QLatin1Char('.'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList segments;
    if (!DocumentValues::parseFieldPath(path, &segments))
        return 0;
    fuzzCheck(!segments.isEmpty(), "a path has a segment");
    QStringList again;
    fuzzCheck(DocumentValues::parseFieldPath(quoted(segments), &again) && again == segments,
              "a path reads back from its quoted form");

    // A document holding something beside the path, then the value at the path.
    QJsonObject fields{{QStringLiteral("other"), QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("kept")}}}};
    const QJsonObject value{{QStringLiteral("integerValue"), QStringLiteral("7")}};
    DocumentValues::setValueAt(fields, segments, value);
    fuzzCheck(DocumentValues::valueAt(fields, segments) == value, "a value set at a path is found there");
    (void)DocumentValues::documentSize({QStringLiteral("users"), QStringLiteral("u")}, fields);
    DocumentValues::removeValueAt(fields, segments);
    fuzzCheck(DocumentValues::valueAt(fields, segments).isNull(), "a removed value is gone");
    if (segments.first() != QLatin1String("other"))
        fuzzCheck(!DocumentValues::valueAt(fields, {QStringLiteral("other")}).isNull(), "other fields stay");
    return 0;
}
