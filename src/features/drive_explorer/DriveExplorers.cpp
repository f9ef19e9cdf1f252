#include "features/drive_explorer/DriveExplorers.h"

#include "core/l10n/FixedTexts.h"

#include "features/drive_explorer/DriveExplorerModel.h"

DriveExplorers::DriveExplorers(DriveExplorerModel *pikpak, DriveExplorerModel *webdav, QObject *parent)
    : QObject(parent)
    , m_pikpak(pikpak)
    , m_webdav(webdav)
{
    if (m_pikpak)
        m_pikpak->setParent(this);
    if (m_webdav)
        m_webdav->setParent(this);
}

QString DriveExplorers::deviceLabel() const
{
    // Written in Vietnamese only, like the account dialogs it leads to.
    return FixedTexts::onThisDevice();
}
