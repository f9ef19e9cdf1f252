// Feeds arbitrary bytes, read as the JSON the document database answers, to the readers of the
// user's cloud documents, and checks what every device relies on: a pull followed by a push gives
// back every record the pull saw, read or not (a push never erases what it does not understand),
// and host accounts are only ever complete.
#include "FuzzCheck.h"
#include "core/services/CloudDocumentCodec.h"
#include "core/services/FirestoreCodec.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

namespace {

CloudLibrary pulled(const QByteArray &document)
{
    const QJsonObject fields = QJsonDocument::fromJson(document).object().value(QLatin1String("fields")).toObject();
    return CloudDocumentCodec::libraryFromFields(fields);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    UnreadableRecords::fromJson(bytes);
    const QJsonObject document = QJsonDocument::fromJson(bytes).object();
    const QJsonObject fields = document.value(QLatin1String("fields")).toObject();
    FirestoreCodec::fromFirestoreFields(fields);
    CloudDocumentCodec::loginSessionsFromListing(document);

    for (const QStringList &values : CloudDocumentCodec::credentialsFromFields(fields)) {
        for (const QString &value : values)
            fuzzCheck(!value.isEmpty(), "a suggested host account is complete");
    }

    SkippedRecords dropped;
    const CloudLibrary first = CloudDocumentCodec::libraryFromFields(fields, &dropped);
    fuzzCheck(dropped.count == first.unreadable.files.size() + first.unreadable.groups.size(),
              "every record not read is kept");
    SkippedRecords skipped;
    const QByteArray pushed = CloudDocumentCodec::pushBody(first.files, first.groups, {}, &skipped, first.unreadable);
    fuzzCheck(skipped.count == 0, "a record that was read can be written");
    const CloudLibrary second = pulled(pushed);
    fuzzCheck(second.files.size() == first.files.size(), "a push keeps every film");
    fuzzCheck(second.groups.size() == first.groups.size(), "a push keeps every group");
    fuzzCheck(second.unreadable == first.unreadable, "a push keeps what it could not read, unchanged");
    return 0;
}
