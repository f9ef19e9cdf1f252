#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class DriveExplorerModel;

// The explorers of the user's own drives, for the screens: the PikPak drive and the WebDAV server.
// The pages (PikPakDriveExplorerScreen, WebDavExplorerScreen) and the source menu (PickSourceMenu)
// use them; each opening starts over at the root.
class DriveExplorers : public QObject {
    Q_OBJECT
    Q_PROPERTY(DriveExplorerModel *pikpak READ pikpak CONSTANT)
    Q_PROPERTY(DriveExplorerModel *webdav READ webdav CONSTANT)
    // The entries of the source menu.
    Q_PROPERTY(QString deviceLabel READ deviceLabel CONSTANT)
    Q_PROPERTY(QString pikpakLabel READ pikpakLabel CONSTANT)
    Q_PROPERTY(QString webdavLabel READ webdavLabel CONSTANT)
public:
    DriveExplorers(DriveExplorerModel *pikpak, DriveExplorerModel *webdav, QObject *parent = nullptr);

    DriveExplorerModel *pikpak() const { return m_pikpak; }
    DriveExplorerModel *webdav() const { return m_webdav; }
    QString deviceLabel() const;
    QString pikpakLabel() const { return QStringLiteral("PikPak"); }
    QString webdavLabel() const { return QStringLiteral("WebDAV"); }

private:
    DriveExplorerModel *m_pikpak;
    DriveExplorerModel *m_webdav;
};
