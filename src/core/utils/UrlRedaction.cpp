#include "core/utils/UrlRedaction.h"

#include <QRegularExpression>

QString redactUrls(const QString &text)
{
    // An address runs to the next white space. Its host follows the last "@" (a password may hold
    // "/", "?" or "@" of its own, so the host is never looked for before that), up to the first
    // "/", "?" or "#" after it.
    static const QRegularExpression address(QStringLiteral(R"(\b([a-z][a-z0-9+.\-]*)://(\S*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString rest = m.captured(2);
        const QString afterUser = rest.mid(rest.lastIndexOf(QLatin1Char('@')) + 1);
        static const QRegularExpression hostEnd(QStringLiteral("[/?#\\\\]"));
        const qsizetype end = afterUser.indexOf(hostEnd);
        QString host = end < 0 ? afterUser : afterUser.left(end);
        // Whatever does not look like a host name (or address and port) is not shown either.
        static const QRegularExpression hostName(QStringLiteral(R"(^([a-z0-9.\-]+|\[[0-9a-f:.]+\])(:[0-9]{1,5})?$)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (!hostName.match(host).hasMatch())
            host.clear();
        result += QStringView(text).mid(copied, m.capturedStart() - copied);
        result += m.captured(1) + QStringLiteral("://") + host + QStringLiteral("/…");
        copied = m.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}
