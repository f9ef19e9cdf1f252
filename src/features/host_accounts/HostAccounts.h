#pragma once

#include "core/models/MediaEnums.h"

#include <QJSValue>
#include <QMap>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

class AccountCheck;
class HostAccount;
class HostAccountDialogModel;

// The user's accounts with the file hosts, for the screens: one dialog state per host (Fshare,
// PikPak, WebDAV) and the check in front of host files.
//
//   FshareLoginDialog { id: dialog; onAnswered: (yes) => ... }   dialog.open()
//   HostAccounts.check.checkCredentialsAndProceed(file.path, (ok) => { if (ok) play() })
//   HostAccounts.isConnected("pikpak", (stored) => ...)
class HostAccounts : public QObject {
    Q_OBJECT
    Q_PROPERTY(HostAccountDialogModel *fshare READ fshare CONSTANT)
    Q_PROPERTY(HostAccountDialogModel *pikpak READ pikpak CONSTANT)
    Q_PROPERTY(HostAccountDialogModel *webdav READ webdav CONSTANT)
    Q_PROPERTY(AccountCheck *check READ check CONSTANT)
public:
    // Takes the accounts (one per host) and the push of the library after a connect from the check.
    HostAccounts(std::vector<std::unique_ptr<HostAccount>> accounts, std::function<void()> pushLibrary,
                 QObject *parent = nullptr);
    ~HostAccounts() override;

    HostAccount *account(SourceHost host) const;
    HostAccountDialogModel *dialog(SourceHost host) const { return m_dialogs.value(host); }
    HostAccountDialogModel *fshare() const { return dialog(SourceHost::fshare); }
    HostAccountDialogModel *pikpak() const { return dialog(SourceHost::pikpak); }
    HostAccountDialogModel *webdav() const { return dialog(SourceHost::webdav); }
    AccountCheck *check() const { return m_check; }

    // Calls `onAnswer(stored)` with whether an account of the host ("fshare", "pikpak", "webdav")
    // is stored.
    Q_INVOKABLE void isConnected(const QString &host, const QJSValue &onAnswer);

private:
    std::vector<std::unique_ptr<HostAccount>> m_accounts;
    QMap<SourceHost, HostAccountDialogModel *> m_dialogs;
    AccountCheck *m_check;
};
