#include "core/services/OfflineCopyNames.h"

namespace OfflineCopyNames {

namespace {

constexpr int kMaxIdLength = 128;
constexpr int kMaxExtensionLength = 8;

bool isPlainExtension(QStringView extension)
{
    if (extension.isEmpty() || extension.size() > kMaxExtensionLength)
        return false;
    for (const QChar c : extension) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    }
    return true;
}

// Names that Windows keeps for its devices, whatever follows them after a dot and in any case:
// "CON.mp4" or "nul.x.mkv" opens the device, not a file. A library synced from another system
// must still make names that work there.
bool isWindowsDeviceName(QStringView id)
{
    const qsizetype dot = id.indexOf(QLatin1Char('.'));
    const QStringView stem = dot < 0 ? id : id.left(dot);
    for (const char *device : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem.compare(QLatin1String(device), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (stem.size() != 4)
        return false;
    const QStringView port = stem.left(3);
    if (port.compare(QLatin1String("COM"), Qt::CaseInsensitive) != 0
        && port.compare(QLatin1String("LPT"), Qt::CaseInsensitive) != 0)
        return false;
    const char16_t number = stem.at(3).unicode();
    return (number >= u'0' && number <= u'9') || number == u'\u00b9' || number == u'\u00b2' || number == u'\u00b3';
}

// Earlier versions kept a copy under two keys, "offline_" + id and "offline_meta_" + id, and their
// copies are moved into the library's store by those keys: an id that begins with "meta_" would
// name another id's record key.
const QLatin1String kMetaKeyPrefix("meta_");

// The rules that keep a copy inside the download folder.
std::optional<QString> shapeProblem(const QString &id)
{
    if (id.isEmpty())
        return QStringLiteral("empty");
    if (id.size() > kMaxIdLength)
        return QStringLiteral("longer than %1 characters").arg(kMaxIdLength);
    if (id.startsWith(QLatin1Char('.')))
        return QStringLiteral("begins with '.'");
    for (const QChar c : id) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            continue;
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("contains a control character");
        return QStringLiteral("contains '%1'").arg(c);
    }
    return std::nullopt;
}

} // namespace

bool hasKeysOfItsOwn(const QString &id)
{
    return !id.startsWith(kMetaKeyPrefix);
}

std::optional<QString> idProblem(const QString &id)
{
    if (auto problem = shapeProblem(id))
        return problem;
    if (isWindowsDeviceName(id))
        return QStringLiteral("is a device name on Windows");
    if (!hasKeysOfItsOwn(id))
        return QStringLiteral("begins with '%1'").arg(kMetaKeyPrefix);
    return std::nullopt;
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QStringView extension = QStringView(name).mid(dot + 1);
        if (isPlainExtension(extension))
            return QLatin1Char('.') + extension.toString();
    }
    return QStringLiteral(".mp4");
}

QString fileName(const QString &id, const QString &name)
{
    return id + extensionOf(name);
}

bool isCopyName(const QString &fileName, const QString &id)
{
    // Copies made before the device names were refused can still be deleted.
    if (shapeProblem(id) || !hasKeysOfItsOwn(id) || !fileName.startsWith(id + QLatin1Char('.')))
        return false;
    return isPlainExtension(QStringView(fileName).mid(id.size() + 1));
}

} // namespace OfflineCopyNames
