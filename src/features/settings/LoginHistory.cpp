/*
 * Loads the account's login sessions and turns them into rows for the page. load empties the list
 * and starts runLoad with a new generation number. runLoad records this device, asks for its id
 * and then fetches the sessions, in that order so that the fetched list can include the fresh
 * record. A run whose number is no longer current ends without publishing, so a slow earlier load
 * cannot overwrite a newer one.
 */
#include "features/settings/LoginHistory.h"

#include "core/l10n/FixedTexts.h"

#include "core/services/DeviceIdService.h"
#include "core/services/FirebaseSyncService.h"

#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcLoginHistory, "ciravo.settings")

LoginHistory::LoginHistory(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

QString LoginHistory::formatTime(const QDateTime &time, const QDateTime &now)
{
    const QDateTime local = time.toLocalTime();
    // Counts calendar days, not spans of 24 hours: 23:59 seen at 00:01 the next day gives 1, thus
    // yesterday. A time on a later date gives a negative number and falls through to the date
    // form.
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    const QString clock = local.time().toString(QStringLiteral("HH:mm"));
    if (days == 0)
        return FixedTexts::todayAt() + clock;
    if (days == 1)
        return FixedTexts::yesterdayAt() + clock;
    return QStringLiteral("%1 Th%2 · %3")
        .arg(local.date().day(), 2, 10, QLatin1Char('0'))
        .arg(local.date().month())
        .arg(clock);
}

QString LoginHistory::deviceKind(const QString &platformLabel, const QString &appLabel)
{
    if (platformLabel.contains(QLatin1String("TV")))
        return QStringLiteral("tv");
    if (appLabel.contains(QLatin1String("Desktop")))
        return QStringLiteral("desktop");
    return QStringLiteral("phone");
}

QVariantMap LoginHistory::row(const LoginSessionRecord &session, const QString &thisDeviceId, const QDateTime &now)
{
    // An empty own id marks no row as current, not even one whose session has an empty id too.
    return {
        {QStringLiteral("deviceId"), session.deviceId},
        {QStringLiteral("platformLabel"), session.platformLabel},
        {QStringLiteral("appLabel"), session.appLabel},
        {QStringLiteral("time"), formatTime(session.updatedAt, now)},
        {QStringLiteral("kind"), deviceKind(session.platformLabel, session.appLabel)},
        {QStringLiteral("current"), !thisDeviceId.isEmpty() && session.deviceId == thisDeviceId},
    };
}

void LoginHistory::load()
{
    m_loading = true;
    m_sessions.clear();
    Q_EMIT changed();
    runLoad(++m_generation);
}

QCoro::Task<> LoginHistory::runLoad(quint64 generation)
{
    QPointer<LoginHistory> self(this);
    QList<LoginSessionRecord> sessions;
    QString deviceId;
    try {
        if (m_deps.recordCurrentDeviceSession)
            co_await m_deps.recordCurrentDeviceSession();
        if (self && m_deps.deviceIds)
            deviceId = co_await m_deps.deviceIds->getDeviceId();
        if (self && m_deps.sync)
            sessions = co_await m_deps.sync->fetchLoginSessions();
    } catch (const std::exception &e) {
        // Shown as the page's connection error, like an empty history.
        qCWarning(lcLoginHistory).noquote() << "[Settings] Loading the login history failed:" << e.what();
    }
    if (!self || generation != m_generation)
        co_return;
    // Taken once, so that rows formatted around midnight agree on which day is today.
    const QDateTime now = QDateTime::currentDateTime();
    QVariantList rows;
    for (const LoginSessionRecord &session : sessions)
        rows.append(row(session, deviceId, now));
    m_sessions = rows;
    m_loading = false;
    Q_EMIT changed();
}
