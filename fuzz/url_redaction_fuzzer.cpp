// Builds addresses of any scheme around user info, paths and queries made of the input's bytes and
// checks the property the log relies on: after redaction, none of them survives.
#include "FuzzCheck.h"
#include "core/utils/UrlRedaction.h"

#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    redactUrls(text); // any text at all: no crash, no hang

    // Split the input into three parts without white space: user info, path and query.
    QString parts[3];
    int part = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('|') && part < 2)
            ++part;
        else if (!c.isSpace())
            parts[part] += c;
    }
    const QString user = QStringLiteral("U5ER") + parts[0];
    const QString path = QStringLiteral("PA7H") + parts[1];
    const QString query = QStringLiteral("QU3RY") + parts[2];
    const QString address = QStringLiteral("log: webdav+x://") + user + QStringLiteral("@nas.example:5005/") + path
                            + QLatin1Char('?') + query + QStringLiteral(" end");
    const QString logged = redactUrls(address);
    fuzzCheck(!logged.contains(QStringLiteral("U5ER")), "no user info survives");
    fuzzCheck(!logged.contains(QStringLiteral("PA7H")), "no path survives");
    fuzzCheck(!logged.contains(QStringLiteral("QU3RY")), "no query survives");
    fuzzCheck(logged.endsWith(QStringLiteral(" end")), "the text after the address stays");
    return 0;
}
