/*
 * Converts the library, the host accounts and the login sessions to the typed JSON of Firestore
 * documents and back. On the way in, recordsOf sorts a list field into parsed records, raw
 * elements that did not parse, and the name of an unexpected shape. The last two travel in an
 * UnreadableRecords, which has a JSON form of its own and goes into the next push. pushBody and
 * updateMask must get the same credentials and the same kept records, because body and mask have
 * to name the same fields.
 */
#include "core/services/CloudDocumentCodec.h"

#include "core/hosts/SourceHosts.h"
#include "core/models/JsonFieldReader.h"
#include "core/services/CloudEndpoints.h"
#include "core/services/FirestoreCodec.h"
#include "core/utils/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace CloudDocumentCodec {

namespace {

const QString kGroups = QStringLiteral("groups");
const QString kFiles = QStringLiteral("files");
const QString kAppLabel = QStringLiteral("appLabel");
const QString kPlatformLabel = QStringLiteral("platformLabel");
const QString kUpdatedAt = QStringLiteral("updatedAt");


// The count rises on each call, but the text is set just when the old count was 0: after three
// failures count is 3 and first still describes the earliest. A null collector makes the call do
// nothing.
void note(SkippedRecords *skipped, const QString &list, const QString &reason)
{
    if (skipped && skipped->count++ == 0)
        skipped->first = list + QStringLiteral(": ") + reason;
}

// "key":{"arrayValue":{"values":[...]}} with each record's JSON form as a map value.
template <typename Record>
void writeRecords(JsonWriter &w, const QString &key, const QList<Record> &records, SkippedRecords *skipped,
                  const QList<QJsonValue> &kept)
{
    w.key(key).beginObject().key(u"arrayValue").beginObject().key(u"values").beginArray();
    // Each record is typed in this scratch writer first, so that one that fails halfway leaves no
    // fragment in w and the array stays well-formed.
    JsonWriter typed;
    for (const Record &record : records) {
        typed.clear();
        if (FirestoreCodec::writeTypedValue(typed, record.toJsonString()))
            w.encodedValue(typed.text());
        else
            note(skipped, key, QStringLiteral("its JSON form is not well-formed"));
    }
    for (const QJsonValue &value : kept)
        w.value(value); // as it came (a typed value of the document database)
    w.endArray().endObject().endObject();
}

void writeStringField(JsonWriter &w, const QString &key, const QString &value)
{
    w.key(key).beginObject().field(u"stringValue", value).endObject();
}

void writeHostFields(JsonWriter &w, const QStringList &keys, const QStringList &values)
{
    // Keys and values are paired by position, so the values must come in the order of cloudFields,
    // as completeHostFields collects them. The shorter list ends the loop.
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
        writeStringField(w, keys[i], values[i]);
}

// The kind of a typed value that holds something other than a list ("mapValue"), or none for a
// list, a null or a missing field.
std::optional<QString> otherShape(const QJsonValue &field)
{
    // A missing field has to leave here: further down it would be taken for a value of another
    // kind, and pushBody would then leave that list out.
    if (field.isUndefined())
        return std::nullopt;
    const QJsonObject typed = field.toObject();
    if (typed.contains(QLatin1String("arrayValue")) || typed.contains(QLatin1String("nullValue")))
        return std::nullopt;
    if (!field.isObject())
        return JsonValues::kindName(field);
    return typed.isEmpty() ? QStringLiteral("an empty value") : typed.begin().key();
}

template <typename Record>
QList<Record> recordsOf(const QJsonObject &fields, const QString &key, SkippedRecords *dropped,
                        UnreadableRecords *unreadable, QList<QJsonValue> UnreadableRecords::*list)
{
    QList<Record> records;
    if (const std::optional<QString> shape = otherShape(fields.value(key))) {
        unreadable->otherShapes.insert(key, *shape);
        return records;
    }
    // A missing level reads as an empty object or array, so a null field, or an arrayValue without
    // values, gives an empty list and no error.
    const QJsonArray values =
        fields.value(key).toObject().value(QLatin1String("arrayValue")).toObject().value(QLatin1String("values")).toArray();
    records.reserve(values.size());
    for (const QJsonValue &element : values) {
        const QJsonObject map = element.toObject().value(QLatin1String("mapValue")).toObject().value(QLatin1String("fields")).toObject();
        if (auto record = Record::fromJson(FirestoreCodec::fromFirestoreFields(map))) {
            records.append(std::move(record).value());
        } else {
            // The typed element is kept, not the decoded map, since writeRecords later writes it
            // back as it is. The member pointer selects groups or files as its destination.
            note(dropped, key, record.error());
            (unreadable->*list).append(element);
        }
    }
    return records;
}

// The host's field values when every one is non-empty text; a value that is not text cannot be a
// credential and counts as missing.
std::optional<QStringList> completeHostFields(const QJsonObject &fields, const QStringList &keys)
{
    QStringList values;
    for (const QString &key : keys) {
        const QJsonValue value = FirestoreCodec::fromFirestoreValue(fields.value(key));
        // With two keys and just the first filled in, the answer is none, not a list of one, so
        // values cannot shift against their keys.
        if (!value.isString() || value.toString().isEmpty())
            return std::nullopt;
        values.append(value.toString());
    }
    return values;
}

} // namespace

QString appDocumentPath(const QString &uid)
{
    return QStringLiteral("users/") + uid + QStringLiteral("/apps/ciravo");
}

QString sessionsPath(const QString &uid)
{
    return appDocumentPath(uid) + QStringLiteral("/sessions");
}

QString sessionDocumentPath(const QString &uid, const QString &deviceId)
{
    return sessionsPath(uid) + QLatin1Char('/') + deviceId;
}

QStringList updateMask(const CloudCredentials &credentials, const UnreadableRecords &kept)
{
    QStringList mask;
    // Firestore deletes a field that the mask names but the body lacks, so the tests here must
    // stay the same as those in pushBody. With files in otherShapes and no accounts, the mask is
    // just groups, and the cloud's files and host fields are left alone.
    for (const QString &list : {kGroups, kFiles}) {
        if (!kept.otherShapes.contains(list))
            mask += list;
    }
    for (const SourceHosts::Row *host : SourceHosts::withAccounts()) {
        if (credentials.contains(host->host))
            mask += host->cloudFields;
    }
    return mask;
}

QByteArray pushBody(const QList<MediaFile> &files, const QList<MediaGroup> &groups,
                    const CloudCredentials &credentials, SkippedRecords *skipped, const UnreadableRecords &kept)
{
    JsonWriter w;
    w.beginObject().key(u"fields").beginObject();
    // The kept groups go into the same array as the library's own, because a list named in the
    // mask is replaced as a whole and not merged with the stored one.
    if (!kept.otherShapes.contains(kGroups))
        writeRecords(w, kGroups, groups, skipped, kept.groups);
    if (!kept.otherShapes.contains(kFiles))
        writeRecords(w, kFiles, files, skipped, kept.files);
    for (const SourceHosts::Row *host : SourceHosts::withAccounts()) {
        const auto account = credentials.constFind(host->host);
        if (account != credentials.cend())
            writeHostFields(w, host->cloudFields, *account);
    }
    w.endObject().endObject();
    return w.text().toUtf8();
}

CloudLibrary libraryFromFields(const QJsonObject &fields, SkippedRecords *dropped)
{
    CloudLibrary library;
    // Both calls share dropped, so its count covers the two lists together; groups are read first,
    // so a failed group is noted ahead of a failed file.
    library.groups = recordsOf<MediaGroup>(fields, kGroups, dropped, &library.unreadable, &UnreadableRecords::groups);
    library.files = recordsOf<MediaFile>(fields, kFiles, dropped, &library.unreadable, &UnreadableRecords::files);
    return library;
}

CloudCredentials credentialsFromFields(const QJsonObject &fields)
{
    CloudCredentials found;
    for (const SourceHosts::Row *host : SourceHosts::withAccounts()) {
        if (auto values = completeHostFields(fields, host->cloudFields))
            found.insert(host->host, std::move(*values));
    }
    return found;
}

QByteArray loginSessionBody(const QString &appLabel, const QString &platformLabel, const QDateTime &updatedAt)
{
    JsonWriter w;
    w.beginObject().key(u"fields").beginObject();
    writeStringField(w, kAppLabel, appLabel);
    writeStringField(w, kPlatformLabel, platformLabel);
    w.key(kUpdatedAt).beginObject()
        .field(u"timestampValue", CloudEndpoints::utcTimestamp(updatedAt))
        .endObject();
    w.endObject().endObject();
    return w.text().toUtf8();
}

QList<LoginSessionRecord> loginSessionsFromListing(const QJsonObject &listing)
{
    QList<LoginSessionRecord> sessions;
    for (const QJsonValue &d : listing.value(QLatin1String("documents")).toArray()) {
        const QJsonObject document = d.toObject();
        const QJsonObject fields = FirestoreCodec::fromFirestoreFields(document.value(QLatin1String("fields")).toObject());
        LoginSessionRecord record;
        // The name is a full resource path; what follows its last slash is the id that
        // sessionDocumentPath appended, so .../sessions/abc gives abc.
        record.deviceId = document.value(QLatin1String("name")).toString().section(QLatin1Char('/'), -1);
        record.appLabel = fields.value(kAppLabel).toString();
        record.platformLabel = fields.value(kPlatformLabel).toString();
        record.updatedAt = QDateTime::fromString(fields.value(kUpdatedAt).toString(), Qt::ISODateWithMs);
        // The sort below compares these times, so an unreadable one is replaced by a valid one;
        // the epoch start puts such sessions after those with later times.
        if (!record.updatedAt.isValid())
            record.updatedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        sessions.append(record);
    }
    // The stable sort keeps sessions with equal times, such as several at the epoch start, in the
    // order of the listing.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const LoginSessionRecord &a, const LoginSessionRecord &b) { return a.updatedAt > b.updatedAt; });
    return sessions;
}

} // namespace CloudDocumentCodec

QByteArray UnreadableRecords::toJson() const
{
    const auto array = [](const QList<QJsonValue> &values) {
        QJsonArray a;
        for (const QJsonValue &v : values)
            a.append(v);
        return a;
    };
    QJsonObject object{{QStringLiteral("files"), array(files)}, {QStringLiteral("groups"), array(groups)}};
    if (!otherShapes.isEmpty()) {
        QJsonObject shapes;
        for (auto shape = otherShapes.cbegin(); shape != otherShapes.cend(); ++shape)
            shapes.insert(shape.key(), shape.value());
        object.insert(QStringLiteral("otherShapes"), shapes);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

UnreadableRecords UnreadableRecords::fromJson(const QByteArray &json)
{
    // Input that does not parse gives an empty object, and with it empty lists, rather than an
    // error. The key names must match those toJson writes.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    UnreadableRecords records;
    for (const QJsonValue &v : object.value(QLatin1String("files")).toArray())
        records.files.append(v);
    for (const QJsonValue &v : object.value(QLatin1String("groups")).toArray())
        records.groups.append(v);
    const QJsonObject shapes = object.value(QLatin1String("otherShapes")).toObject();
    // pushBody and updateMask look just at the key, so an entry still counts if its value is not
    // text and reads as empty.
    for (auto shape = shapes.begin(); shape != shapes.end(); ++shape)
        records.otherShapes.insert(shape.key(), shape.value().toString());
    return records;
}
