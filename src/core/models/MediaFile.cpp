/*
 * Writes a media record as ordered JSON, reads it back, makes changed copies and tells from its
 * path and server key which source it belongs to. Both fromJson overloads run one template, so a
 * QJsonValue and JSON text are held to the same rules, and the text entry points reach them
 * through RecordJson. What reading puts into `kept` is handed back to the writer, so a load
 * followed by a save carries it along.
 */
#include "core/models/MediaFile.h"

#include "core/models/JsonFieldReader.h"
#include "core/models/RecordJson.h"
#include "core/utils/FileNameStem.h"
#include "core/utils/JsonText.h"
#include "core/utils/JsonWriter.h"
#include "core/utils/LocalDateTime.h"

// `id` is copied as it stands, so a copy given a new path still has the id derived from the old
// one.
MediaFile MediaFile::copyWith(const Changes &changes) const
{
    MediaFile copy = *this;
    if (changes.path)
        copy.path = *changes.path;
    if (changes.coverPath)
        copy.coverPath = changes.coverPath;
    if (changes.sourceCode)
        copy.sourceCode = changes.sourceCode;
    return copy;
}

void MediaFile::writeJson(JsonWriter &w) const
{
    w.beginObject();
    w.field(u"id", id);
    w.field(u"name", name);
    w.field(u"path", path);
    w.field(u"size", size);
    // The defaults here and in readMediaFile must stay the same pair: an unknown stored format is
    // shown as mp4 and written back while `format` is still mp4.
    kept.writeEnum(w, QStringLiteral("format"), format, FileFormat::mp4);
    kept.writeEnum(w, QStringLiteral("category"), category, FileCategory::movie);
    // Stored as whole microseconds: 1.5 seconds becomes 1500000.
    if (duration)
        w.field(u"duration", qint64(duration->count()));
    w.field(u"addedAt", LocalDateTime::toText(addedAt));
    if (serverKey)
        w.field(u"serverKey", *serverKey);
    if (coverPath)
        w.field(u"coverPath", *coverPath);
    if (title)
        w.field(u"title", *title);
    if (sourceCode)
        w.field(u"sourceCode", *sourceCode);
    kept.writeMembers(w);
    w.endObject();
}

QString MediaFile::toJsonString() const
{
    return RecordJson::toText(*this);
}

QJsonObject MediaFile::toJson() const
{
    return RecordJson::toObject(*this);
}

namespace {

// The fields and their rules, for a QJsonValue and for a value read straight from text alike.
template <typename Reader>
ReadResult<MediaFile> readMediaFile(const typename Reader::Value &json)
{
    // A bad field does not stop the reading: the reader remembers the failure, and the single ok()
    // test at the end drops the half-filled record.
    Reader r = Reader::forValue(json, QStringLiteral("MediaFile"));
    MediaFile f;
    f.id = r.requiredString(QLatin1String("id"));
    f.name = r.requiredString(QLatin1String("name"));
    f.path = r.requiredString(QLatin1String("path"));
    f.size = r.requiredInteger(QLatin1String("size"));
    f.format = r.enumValue(QLatin1String("format"), FileFormat::mp4, f.kept);
    f.category = r.enumValue(QLatin1String("category"), FileCategory::movie, f.kept);
    if (const auto micros = r.optionalInteger(QLatin1String("duration")))
        f.duration = std::chrono::microseconds(*micros);
    f.addedAt = r.requiredDateTime(QLatin1String("addedAt"));
    f.serverKey = r.optionalString(QLatin1String("serverKey"));
    f.coverPath = r.optionalString(QLatin1String("coverPath"));
    f.title = r.optionalString(QLatin1String("title"));
    f.sourceCode = r.optionalString(QLatin1String("sourceCode"));
    // A field read above but not named here would count as unknown, and so be kept and written a
    // second time.
    r.keepOtherMembers({QLatin1String("id"), QLatin1String("name"), QLatin1String("path"), QLatin1String("size"),
                        QLatin1String("format"), QLatin1String("category"), QLatin1String("duration"),
                        QLatin1String("addedAt"), QLatin1String("serverKey"), QLatin1String("coverPath"),
                        QLatin1String("title"), QLatin1String("sourceCode")},
                       f.kept);
    if (!r.ok())
        return ReadResult<MediaFile>::failure(r.error());
    return f;
}

} // namespace

ReadResult<MediaFile> MediaFile::fromJson(const QJsonValue &json)
{
    return readMediaFile<JsonFieldReader>(json);
}

ReadResult<MediaFile> MediaFile::fromJson(const JsonTextValue &json)
{
    return readMediaFile<JsonTextFieldReader>(json);
}

ReadResult<MediaFile> MediaFile::fromJsonString(const QString &text)
{
    return RecordJson::fromText<MediaFile>(text, "MediaFile");
}

ReadResult<MediaFile> MediaFile::fromJsonUtf8(const QByteArray &text)
{
    return RecordJson::fromUtf8Text<MediaFile>(text, "MediaFile");
}

// A title that is present but empty is returned as it is, without falling back to the name.
QString MediaFile::displayName() const
{
    if (title)
        return *title;
    return fileNameStem(name).toString();
}

bool MediaFile::isFshare() const
{
    return path.startsWith(QLatin1String("fshare:file:"));
}

bool MediaFile::isPikPak() const
{
    return path.startsWith(QLatin1String("pikpak:file:"));
}

bool MediaFile::isWebDav() const
{
    return path.startsWith(QLatin1String("webdav:"));
}

bool MediaFile::isGoogleDrive(const SourceAddresses &addresses) const
{
    // An empty prefix would match a local path too, so it is ruled out before the comparison.
    return !addresses.googleDriveDownloadPrefix.isEmpty() && path.startsWith(addresses.googleDriveDownloadPrefix);
}

bool MediaFile::canDownload(const SourceAddresses &addresses) const
{
    return serverKey.has_value() || isFshare() || isPikPak() || isGoogleDrive(addresses) || isWebDav();
}

std::optional<SourceHost> MediaFile::sourceHost(const SourceAddresses &addresses) const
{
    // An absent key becomes "", which sourceHostFor takes as no file server; a matching path
    // scheme or drive address wins over a key that is set.
    return sourceHostFor(path, serverKey.value_or(QString()), addresses);
}
