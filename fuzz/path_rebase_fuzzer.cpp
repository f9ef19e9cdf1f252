// Feeds a stored path and a documents folder (split at the first NUL) to the re-basing of local
// paths: a path it moves lands inside the documents folder, and moving it again changes nothing.
#include "FuzzCheck.h"
#include "core/library/LocalPathRebase.h"

#include <QDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QString path = QString::fromUtf8(bytes.left(nul < 0 ? bytes.size() : nul));
    // A documents folder is a clean absolute path.
    const QString documents = nul < 0 ? QStringLiteral("/home/u/Documents")
                                      : QDir::cleanPath(QLatin1Char('/') + QString::fromUtf8(bytes.mid(nul + 1)));

    const QString moved = LocalPathRebase::path(path, documents);
    if (moved != path) {
        fuzzCheck(!documents.isEmpty(), "nothing moves while the documents folder is unknown");
        const QString root = QDir::cleanPath(documents);
        const QString cleaned = QDir::cleanPath(moved);
        fuzzCheck(cleaned == root || cleaned.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/')),
                  "a moved path stays inside the documents folder");
    }
    fuzzCheck(LocalPathRebase::path(moved, documents) == moved, "moving a moved path changes nothing");
    return 0;
}
