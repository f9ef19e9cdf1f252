// Feeds arbitrary bytes to the reader of WebDAV folder listings, as a server (or whoever stands in
// for it) may answer. It must either refuse the document as malformed XML or give entries that the
// library can hold: a name, a path that ends in that name, and nothing hidden.
#include "FuzzCheck.h"
#include "core/services/WebDavMultistatus.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<WebDavMultistatus::Entry> entries;
    try {
        entries = WebDavMultistatus::read(xml, QStringLiteral("/Movies/"));
    } catch (const XmlFormatError &e) {
        fuzzCheck(!e.message().isEmpty(), "a refusal says why");
        return 0;
    }
    for (const WebDavMultistatus::Entry &entry : entries) {
        fuzzCheck(!entry.name.isEmpty(), "an entry has a name");
        fuzzCheck(!entry.name.startsWith(QLatin1Char('.')), "hidden entries are left out");
        fuzzCheck(!entry.name.contains(QLatin1Char('/')), "a name is one segment");
        fuzzCheck(entry.serverPath.endsWith(entry.name), "the path ends in the name");
        fuzzCheck(entry.serverPath != QLatin1String("/Movies"), "the folder itself is left out");
        fuzzCheck(!entry.isCollection || entry.size == 0, "folders have no size");
    }
    return 0;
}
