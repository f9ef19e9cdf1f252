#include "core/utils/UrlRedaction.h"

#include <QRegularExpression>

QString redactUrls(const QString &text)
{
    static const QRegularExpression url(QStringLiteral(R"((https?|rtmp|rtsp)://(?:[^\s/@]*@)?([^\s/?#]+)[^\s]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    result.replace(url, QStringLiteral("\\1://\\2/…"));
    return result;
}
