#include "features/home/LibraryBackup.h"

#include "core/storage/PreferencesStore.h"
#include "core/storage/PrivateFiles.h"
#include "core/utils/InBackground.h"
#include "features/home/HomeNotifier.h"
#include "features/home/LibraryStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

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

QString pathArgument(const QString &command, const QString &verb)
{
    return command.mid(verb.size()).trimmed();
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    auto contents = parse(file.readAll(), error);
    if (!contents)
        *error = path + QStringLiteral(": ") + *error;
    return contents;
}

bool writeFile(const QString &path, const QByteArray &json, QString *error)
{
    // A backup holds host paths and addresses that may carry account names: the owner's alone.
    return PrivateFiles::write(path, json, error);
}

QCoro::Task<QString> handleCommand(HomeNotifier *home, QString command)
{
    static const QString importVerb = QStringLiteral("library-import");
    static const QString exportVerb = QStringLiteral("library-export");
    static const QString closing = QStringLiteral("error the program is closing");
    QPointer<HomeNotifier> self(home);
    if (command.startsWith(importVerb + QLatin1Char(' '))) {
        struct Read {
            std::optional<Contents> backup;
            QString error;
        };
        auto readBackup = [path = pathArgument(command, importVerb)] {
            Read r;
            r.backup = readFile(path, &r.error);
            return r;
        };
        const Read read = co_await inBackground(std::move(readBackup));
        if (!self)
            co_return closing;
        if (!read.backup)
            co_return QStringLiteral("error ") + read.error;
        const HomeNotifier::MergeCount added = home->importLibrary(read.backup->files, read.backup->groups);
        co_return QStringLiteral("imported %1 %2 %3").arg(added.files).arg(added.groups).arg(read.backup->skipped);
    }
    if (command.startsWith(exportVerb + QLatin1Char(' '))) {
        if (!home->isInitialized())
            home->init();
        const QList<MediaFile> files = home->state().movieFiles();
        const QList<MediaGroup> groups = home->state().tvGroups();
        auto writeBackup = [path = pathArgument(command, exportVerb), files, groups] {
            QString e;
            writeFile(path, toJson(files, groups), &e);
            return e;
        };
        const QString error = co_await inBackground(std::move(writeBackup));
        if (!error.isEmpty())
            co_return QStringLiteral("error ") + error;
        co_return QStringLiteral("exported %1 %2").arg(files.size()).arg(groups.size());
    }
    co_return QStringLiteral("error unknown command: ") + command.section(QLatin1Char(' '), 0, 0);
}

Merged importIntoStore(PreferencesStore &prefs, const QString &documentsDir, const Contents &backup)
{
    const LibraryStorage::Lists lists = LibraryStorage::readRebasedLists(prefs, documentsDir);
    const QList<MediaFile> files = LibraryStorage::withNewIds(backup.files, LibraryStorage::idsOf(lists.files));
    const QList<MediaGroup> groups = LibraryStorage::withNewIds(backup.groups, LibraryStorage::idsOf(lists.groups));
    if (!files.isEmpty() || !groups.isEmpty())
        LibraryStorage::writeLists(prefs, lists.files + files, lists.groups + groups);
    return {int(files.size()), int(groups.size())};
}

QByteArray exportFromStore(const PreferencesStore &prefs, const QString &documentsDir)
{
    const LibraryStorage::Lists lists = LibraryStorage::readRebasedLists(prefs, documentsDir);
    return toJson(lists.files, lists.groups);
}

} // namespace LibraryBackup
