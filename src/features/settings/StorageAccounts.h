#pragma once

#include "core/storage/Credentials.h"
#include "core/utils/AsyncValue.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>


// The storage-services page: the account each host row names (the e-mail for Fshare and PikPak,
// the server address for WebDAV; empty when none is stored), read again after an account dialog
// saved a change, which is then pushed to the cloud document.
class StorageAccounts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString fshareAccount READ fshareAccount NOTIFY changed)
    Q_PROPERTY(QString pikpakAccount READ pikpakAccount NOTIFY changed)
    Q_PROPERTY(QString webdavAccount READ webdavAccount NOTIFY changed)
public:
    struct Dependencies {
        AsyncValue<std::optional<EmailCredentials>> *fshare = nullptr;
        AsyncValue<std::optional<EmailCredentials>> *pikpak = nullptr;
        AsyncValue<std::optional<WebDavCredentials>> *webdav = nullptr;
        // Starts a push of the library and the host accounts to the cloud document.
        std::function<void()> push;
    };

    explicit StorageAccounts(Dependencies dependencies, QObject *parent = nullptr);

    QString fshareAccount() const { return m_fshare; }
    QString pikpakAccount() const { return m_pikpak; }
    QString webdavAccount() const { return m_webdav; }

    // Reads the three accounts (as the container holds them).
    Q_INVOKABLE void reload();
    // An account dialog saved or changed an account: read them again and push.
    Q_INVOKABLE void accountsChanged();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> read();

    Dependencies m_deps;
    QString m_fshare;
    QString m_pikpak;
    QString m_webdav;
};
