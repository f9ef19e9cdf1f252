#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class DeviceIdService;
class FirebaseSyncService;
struct LoginSessionRecord;

// The login-history page: this device's session is recorded afresh, then the newest sessions of
// the account are listed, each with its device kind, its time as the page shows it and whether it
// is this device.
class LoginHistory : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY changed)
public:
    struct Dependencies {
        std::function<QCoro::Task<>()> recordCurrentDeviceSession;
        DeviceIdService *deviceIds = nullptr;
        FirebaseSyncService *sync = nullptr;
    };

    explicit LoginHistory(Dependencies dependencies, QObject *parent = nullptr);

    // "Hôm nay · 20:15", "Hôm qua · 23:59", or "05 Th3 · 08:00" for other days, in local time.
    static QString formatTime(const QDateTime &time, const QDateTime &now = QDateTime::currentDateTime());
    // "tv" when the platform label names a TV, else "desktop" for a desktop app, else "phone".
    static QString deviceKind(const QString &platformLabel, const QString &appLabel);
    // One row of the page.
    static QVariantMap row(const LoginSessionRecord &session, const QString &thisDeviceId, const QDateTime &now);

    bool loading() const { return m_loading; }
    QVariantList sessions() const { return m_sessions; }

    // Starts loading (the page does it once per opening).
    Q_INVOKABLE void load();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runLoad(quint64 generation);

    Dependencies m_deps;
    bool m_loading = false;
    QVariantList m_sessions;
    quint64 m_generation = 0;
};
