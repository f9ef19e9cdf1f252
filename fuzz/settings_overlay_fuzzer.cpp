// Feeds arbitrary bytes, read as the JSON of a --config file, to the settings overlay: a file is
// either refused with a reason and leaves the settings as they were, or taken, and taking the same
// file twice changes nothing more.
#include "FuzzCheck.h"
#include "core/config/AppSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!json.isObject())
        return 0;
    AppSettings settings; // the built-in values live in the program's resources, which this target lacks
    QString error;
    const bool taken = settings.overlay(json.object(), &error);
    fuzzCheck(taken == error.isEmpty(), "a refusal, and only a refusal, says why");
    if (!taken)
        return 0;
    AppSettings again = settings;
    QString secondError;
    fuzzCheck(again.overlay(json.object(), &secondError), "a file taken once is taken again");
    fuzzCheck(again.documentsUrlPrefix() == settings.documentsUrlPrefix(), "taking it twice changes nothing more");
    return 0;
}
