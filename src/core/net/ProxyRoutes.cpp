/*
 * Keeps the table of published routes behind one mutex, which every method takes before touching
 * it.
 */
#include "core/net/ProxyRoutes.h"

#include <QMutexLocker>
#include <QRandomGenerator>

QString ProxyRoutes::add(Route route)
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    // Each half is padded to 16 digits: 255 gives 14 zeros and "ff".
    const QString key = QString::number(bits[0], 16).rightJustified(16, QLatin1Char('0'))
        + QString::number(bits[1], 16).rightJustified(16, QLatin1Char('0'));
    QMutexLocker lock(&m_mutex);
    m_routes.insert(key, std::move(route));
    return key;
}

void ProxyRoutes::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_routes.remove(key);
}

std::optional<ProxyRoutes::Route> ProxyRoutes::find(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_routes.constFind(key);
    if (it == m_routes.cend())
        return std::nullopt;
    // A copy, so it stays valid after remove().
    return *it;
}
