#include "core/library/LibraryBackupFile.h"

#include "core/storage/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace LibraryBackup {

namespace {

template <typename Record>
void appendRecords(QByteArray &out, const char *key, const QList<Record> &records)
{
    out += "  \"";
    out += key;
    out += "\": [";
    for (qsizetype i = 0; i < records.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        out += records.at(i).toJsonString().toUtf8();
    }
    out += records.isEmpty() ? "]" : "\n  ]";
}

template <typename Record>
bool readRecords(const QJsonObject &object, const QString &key, QList<Record> *records, int *skipped, QString *error)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray()) {
        *error = QStringLiteral("\"%1\" is not a list").arg(key);
        return false;
    }
    for (const QJsonValue &element : value.toArray()) {
        if (auto record = Record::fromJson(element))
            records->append(std::move(record).value());
        else
            ++*skipped;
    }
    return true;
}

} // namespace

QByteArray toJson(const QList<MediaFile> &files, const QList<MediaGroup> &groups)
{
    QByteArray out = "{\n";
    appendRecords(out, "files", files);
    out += ",\n";
    appendRecords(out, "groups", groups);
    out += "\n}\n";
    return out;
}

std::optional<Contents> parse(const QByteArray &json, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    Contents contents;
    if (!readRecords(document.object(), QStringLiteral("files"), &contents.files, &contents.skipped, error)
        || !readRecords(document.object(), QStringLiteral("groups"), &contents.groups, &contents.skipped, error))
        return std::nullopt;
    return contents;
}

std::optional<Contents> readFile(const QString &path, QString *error)
{
    // A device, a pipe or a socket could answer without end or never: only a regular file is read
    // (a link to one too), and only up to the bound.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("cannot read %1: not a regular file").arg(path);
        return std::nullopt;
    }
    const auto tooLarge = [&] {
        *error = QStringLiteral("cannot read %1: larger than %2 MiB, more than any library's backup")
                     .arg(path)
                     .arg(kMaxBackupBytes / (1024 * 1024));
        return std::nullopt;
    };
    if (info.size() > kMaxBackupBytes)
        return tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray json = file.read(kMaxBackupBytes + 1); // it may have grown since
    if (json.size() > kMaxBackupBytes)
        return tooLarge();
    auto contents = parse(json, error);
    if (!contents)
        *error = path + QStringLiteral(": ") + *error;
    return contents;
}

bool writeFile(const QString &path, const QByteArray &json, QString *error)
{
    // Writing replaces the file: a link (and what it leads to), a device or a pipe is never the
    // place of a backup.
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile())) {
        *error = QStringLiteral("cannot write %1: not a regular file").arg(path);
        return false;
    }
    // A backup holds host paths and addresses that may carry account names: the owner's alone.
    return PrivateFiles::write(path, json, error);
}

} // namespace LibraryBackup
