/*
 * Defines the texts declared in the header: the plain ones are generated from its list, and those
 * with a value are written out by hand, either appending the value or putting it in place of %1.
 */
#include "core/l10n/FixedTexts.h"

namespace FixedTexts {

// QStringLiteral lays the string out at compile time, so the text of an entry has to be a string
// literal, not a variable.
#define CIRAVO_FIXED_TEXT_DEFINE(name, text) \
    QString name() { return QStringLiteral(text); }
CIRAVO_FIXED_TEXTS(CIRAVO_FIXED_TEXT_DEFINE)
#undef CIRAVO_FIXED_TEXT_DEFINE

QString trackFallback(const QString &id)
{
    return QStringLiteral("Track ") + id;
}

QString systemError(int status)
{
    return QStringLiteral("Lỗi hệ thống (%1)").arg(status);
}

QString loginCodeFailed(const QString &reason)
{
    return QStringLiteral("Không thể tạo login code: %1").arg(reason);
}

QString nasAnsweredWithError(int status)
{
    return QStringLiteral("NAS trả về lỗi (%1).").arg(status);
}

QString playUrlFailed(const QString &reason)
{
    return QStringLiteral("Không lấy được URL phát: ") + reason;
}

QString cloudCopyOlderThanLibrary(const QString &pushError)
{
    // The two literals are joined before %1 is replaced, so the sentence about the kept library
    // follows the error.
    return QStringLiteral("Dữ liệu trên cloud cũ hơn thư viện trên máy này vì lần đồng bộ lên gần nhất thất bại (%1). "
                          "Thư viện trên máy được giữ nguyên.")
        .arg(pushError);
}

QString chooseMatchingFilm(int count)
{
    return QStringLiteral("Chọn phim phù hợp (%1)").arg(count);
}

QString deleteOfflineQuestion(const QString &title)
{
    return QStringLiteral("Xóa bản tải về của \"%1\"?").arg(title);
}

QString downloadDirNotWritable(const QString &reason)
{
    return QStringLiteral("Không ghi được vào thư mục tải về: ") + reason;
}

QString badDownloadFileId(const QString &shownId)
{
    return QStringLiteral("Mã file không hợp lệ để tải về: \"%1\"").arg(shownId);
}

} // namespace FixedTexts
