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

} // namespace

std::optional<QString> idProblem(const QString &id)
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
    if (idProblem(id) || !fileName.startsWith(id + QLatin1Char('.')))
        return false;
    return isPlainExtension(QStringView(fileName).mid(id.size() + 1));
}

} // namespace OfflineCopyNames
