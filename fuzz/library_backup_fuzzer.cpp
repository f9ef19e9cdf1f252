// Feeds arbitrary bytes, as a backup file given to "library import", to the backup reader: a file is
// refused with a reason or read, and what was read, written as a backup again, reads back whole and
// the same.
#include "FuzzCheck.h"
#include "core/library/LibraryBackupFile.h"

#include <cstdint>

namespace {

template <typename Record>
QStringList textsOf(const QList<Record> &records)
{
    QStringList texts;
    for (const Record &r : records)
        texts.append(r.toJsonString());
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto backup = LibraryBackup::parse(bytes, &error);
    fuzzCheck(backup.has_value() == error.isEmpty(), "a refusal, and only a refusal, says why");
    if (!backup)
        return 0;
    fuzzCheck(backup->skipped >= 0, "a count of skipped records");

    const QByteArray written = LibraryBackup::toJson(backup->files, backup->groups);
    QString againError;
    const auto again = LibraryBackup::parse(written, &againError);
    fuzzCheck(again.has_value(), "a written backup reads back");
    fuzzCheck(again->skipped == 0, "every record of a written backup reads back");
    fuzzCheck(textsOf(again->files) == textsOf(backup->files), "the films read back the same");
    fuzzCheck(textsOf(again->groups) == textsOf(backup->groups), "the groups read back the same");
    return 0;
}
