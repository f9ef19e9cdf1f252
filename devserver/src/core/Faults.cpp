/*
 * Turns JSON descriptions into faults, keeps them in a list and picks the one that applies to a
 * request. A fault is checked once, when it is parsed; the table takes what it is given and only
 * assigns the id. Taking a fault uses up one of its limited number of uses, so looking one up
 * changes the table.
 */
#include "core/Faults.h"

#include <QJsonValue>

std::optional<Fault> Fault::fromJson(const QJsonObject &o, QString *error)
{
    Fault f;
    f.pathPrefix = o.value(QStringLiteral("path")).toString();
    if (!f.pathPrefix.startsWith(QLatin1Char('/'))) {
        *error = QStringLiteral("\"path\" must be a path prefix beginning with \"/\"");
        return std::nullopt;
    }
    // Put in upper case because take compares the method exactly; "get" would otherwise never
    // match "GET".
    f.method = o.value(QStringLiteral("method")).toString().toUpper().toLatin1();
    f.delayMs = o.value(QStringLiteral("delayMs")).toInt(0);
    f.status = o.value(QStringLiteral("status")).toInt(0);
    f.body = o.value(QStringLiteral("body")).toObject();
    f.drop = o.value(QStringLiteral("drop")).toBool(false);
    f.bytesPerSecond = qint64(o.value(QStringLiteral("bytesPerSecond")).toDouble(0));
    f.dropAfterBytes = qint64(o.value(QStringLiteral("dropAfterBytes")).toDouble(-1));
    f.remaining = o.value(QStringLiteral("times")).toInt(-1);
    // Status 0 skips the range check because it stands for the usual answer. A "times" of 0 is
    // refused, since take would never count it down and the fault would stay for good.
    if (f.delayMs < 0 || f.delayMs > 600000 || (f.status != 0 && (f.status < 100 || f.status > 599))
        || f.bytesPerSecond < 0 || f.remaining == 0) {
        *error = QStringLiteral("delayMs must be 0..600000, status 100..599, bytesPerSecond >= 0, times > 0");
        return std::nullopt;
    }
    return f;
}

QJsonObject Fault::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("path"), pathPrefix},
                  {QStringLiteral("delayMs"), delayMs},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("drop"), drop},
                  {QStringLiteral("bytesPerSecond"), double(bytesPerSecond)},
                  {QStringLiteral("dropAfterBytes"), double(dropAfterBytes)},
                  {QStringLiteral("times"), remaining}};
    if (!method.isEmpty())
        o.insert(QStringLiteral("method"), QString::fromLatin1(method));
    return o;
}

int FaultTable::add(Fault fault)
{
    // Any id the caller set is overwritten. The counter never goes back, even after clear(), so an
    // old id cannot come to mean a newer fault.
    fault.id = m_nextId++;
    m_faults.append(fault);
    return fault.id;
}

bool FaultTable::remove(int id)
{
    return m_faults.removeIf([id](const Fault &f) { return f.id == id; }) > 0;
}

std::optional<Fault> FaultTable::take(const HttpRequest &request)
{
    // The oldest match wins: a fault on "/" added first hides a later one on "/graph/" until it is
    // used up or removed.
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault &f = m_faults[i];
        if (!request.path.startsWith(f.pathPrefix))
            continue;
        if (!f.method.isEmpty() && f.method != request.method)
            continue;
        // Copied first, because removeAt would leave the reference f dangling. The copy shows the
        // count before this use: with "times" 2, the first request gets 2 and the second gets 1,
        // after which the entry is gone.
        const Fault used = f;
        if (f.remaining > 0 && --f.remaining == 0)
            m_faults.removeAt(i);
        return used;
    }
    return std::nullopt;
}
