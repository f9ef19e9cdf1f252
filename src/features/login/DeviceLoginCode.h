#pragma once

#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class LoginCodeService;
class TokenStorage;

// The state of the device code dialog: a login code published for another device, its countdown
// ("mm:ss") and its renewal when the 300 seconds are over. One dialog at a time; closing it
// (stop) cancels the countdown and drops a code still being made.
class DeviceLoginCode : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(bool counting READ counting NOTIFY changed)
public:
    DeviceLoginCode(LoginCodeService *codes, TokenStorage *tokens, QObject *parent = nullptr);

    // Seconds as two-digit minutes and seconds: 300 gives "05:00".
    static QString formatRemaining(int seconds);

    QString code() const { return m_code.value_or(QString()); }
    bool loading() const { return m_loading; }
    int remainingSeconds() const { return m_remaining; }
    QString remainingText() const { return formatRemaining(m_remaining); }
    bool counting() const { return m_timer.isActive(); }

    // Reads the session: `done(true)` when there is one (its tokens are kept for the codes),
    // `done(false)` when nobody is signed in.
    Q_INVOKABLE void prepare(const QJSValue &done);
    // Publishes a fresh code (the dialog's opening and its refresh button).
    Q_INVOKABLE void generate();
    // The dialog closed: the countdown stops and the state is forgotten.
    Q_INVOKABLE void stop();
    // One second of the countdown; a code whose time is over is replaced.
    Q_INVOKABLE void tick();

    // For C++ callers (and tests): the session the codes are made for.
    void setSession(QString token, std::optional<QString> refreshToken);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runPrepare(QJSValue done);
    QCoro::Task<> runGenerate(quint64 generation);

    QPointer<LoginCodeService> m_codes;
    QPointer<TokenStorage> m_tokens;
    QString m_token;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_code;
    bool m_loading = false;
    int m_remaining = 0;
    QTimer m_timer;
    // Each generation and each stop move it on; an answer for an older one is dropped.
    quint64 m_generation = 0;
};
