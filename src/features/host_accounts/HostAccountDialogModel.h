#pragma once

#include "features/host_accounts/HostAccount.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The state of one host's account dialog: reading, then showing the connected account or the one
// synced from the cloud, busy while connecting or removing, and the answer it closes with (yes
// after a connect or a remove). A failed connect shows the host's sentence under the card; a new
// attempt clears it first. Reopening starts over; work of an earlier opening is dropped.
class HostAccountDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the container makes one per host")
    Q_PROPERTY(QString host READ hostName CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString connectedLabel READ connectedLabel NOTIFY changed)
    Q_PROPERTY(bool hasSuggestion READ hasSuggestion NOTIFY changed)
    Q_PROPERTY(QString suggestionLabel READ suggestionLabel NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The dialog's own texts.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString cardTitle READ cardTitle CONSTANT)
    Q_PROPERTY(QString removeLabel READ removeLabel CONSTANT)
public:
    explicit HostAccountDialogModel(HostAccount *account, QObject *parent = nullptr);

    // Starts over: busy while the stored account and the suggestion are read.
    Q_INVOKABLE void open();
    // Connects the suggested account; answers yes when it is stored.
    Q_INVOKABLE void connectSuggestion();
    // Removes the stored account; answers yes.
    Q_INVOKABLE void remove();
    // Answers no.
    Q_INVOKABLE void cancel();

    QString hostName() const;
    bool busy() const { return m_busy; }
    bool connected() const { return m_snapshot.stored.has_value(); }
    QString connectedLabel() const;
    bool hasSuggestion() const { return m_snapshot.suggestion.has_value(); }
    QString suggestionLabel() const;
    QString error() const { return m_error; }
    QString title() const;
    QString message() const;
    QString cardTitle() const;
    QString removeLabel() const;

Q_SIGNALS:
    void changed();
    // The dialog closes with this answer.
    void answered(bool yes);

private:
    QCoro::Task<> read(quint64 opening);
    QCoro::Task<> runConnect(quint64 opening, HostCredentials credentials);
    QCoro::Task<> runRemove(quint64 opening);
    void setBusy(bool busy);

    HostAccount *m_account;
    quint64 m_opening = 0;
    bool m_busy = false;
    HostAccountSnapshot m_snapshot;
    QString m_error;
};
