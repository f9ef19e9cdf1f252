/*
 * Holds the display awake over the session bus without waiting for an answer. hold() sends
 * Inhibit, and the reply handler stores the cookie that release() needs for UnInhibit. m_wanted is
 * what the caller asked for, m_requesting and m_cookie tell where the desktop stands, and the
 * handler ends a hold that is no longer wanted.
 */
#include "core/platform/DisplayAwake.h"

#ifndef Q_OS_WIN

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

Q_LOGGING_CATEGORY(lcDisplayAwake, "ciravo.displayawake")

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// The desktop's screen-saver inhibit interface: Inhibit answers a cookie, UnInhibit ends that hold.
// Calls are asynchronous; a release that comes before the cookie has arrived ends the hold as soon
// as it does.
class ScreenSaverInhibit final : public DisplayAwake {
public:
    ScreenSaverInhibit(QString application, QString reason)
        : m_application(std::move(application))
        , m_reason(std::move(reason))
        , m_context(new QObject)
    {
    }

    ~ScreenSaverInhibit() override
    {
        // release() comes first, as it needs the cookie; deleting m_context then removes the
        // watchers, so no handler runs on a destroyed object.
        release();
        delete m_context;
    }

    void hold() override
    {
        if (m_wanted)
            return;
        m_wanted = true;
        // After hold(), release(), hold() with the first Inhibit still unanswered, m_requesting is
        // true: no second request goes out, and the cookie that arrives serves the new hold.
        if (m_cookie || m_requesting)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            qCDebug(lcDisplayAwake) << "[DisplayAwake] no session bus: the display may sleep";
            return;
        }
        m_requesting = true;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << m_application << m_reason;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), m_context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_context, [this, watcher] {
            watcher->deleteLater();
            m_requesting = false;
            const QDBusPendingReply<uint> reply = *watcher;
            if (reply.isError()) {
                qCDebug(lcDisplayAwake).noquote() << "[DisplayAwake] inhibit refused:" << reply.error().message();
                return;
            }
            m_cookie = reply.value();
            if (!m_wanted)
                sendUnInhibit();
        });
    }

    void release() override
    {
        m_wanted = false;
        if (m_cookie)
            sendUnInhibit();
    }

    bool isHeld() const override { return m_wanted; }

private:
    void sendUnInhibit()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << *m_cookie;
        // Emptied at once, so that a second release() sends nothing and the next hold() asks for a
        // new cookie.
        m_cookie.reset();
        QDBusConnection::sessionBus().asyncCall(call);
    }

    QString m_application;
    QString m_reason;
    QObject *m_context; // owns the pending calls; their answers are dropped once it is gone
    // Empty means no cookie is held; a plain number could not say so, as the value is the
    // desktop's choice.
    std::optional<uint> m_cookie;
    bool m_wanted = false;
    bool m_requesting = false;
};

} // namespace

std::unique_ptr<DisplayAwake> DisplayAwake::create(const QString &application, const QString &reason)
{
    return std::make_unique<ScreenSaverInhibit>(application, reason);
}

#endif
