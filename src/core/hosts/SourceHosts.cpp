/*
 * Holds the fixed table of source hosts and the lookups over it. The rows are made once, on the
 * first call to all(), and both of() and withAccounts() walk that same list, so the references and
 * pointers they give out point into it and are not the caller's to free. Rows are filled by
 * position, so a new or moved field in Row means revisiting each row here.
 */
#include "core/hosts/SourceHosts.h"

namespace SourceHosts {

namespace {

// Built on first use (also during the static set-up of other files), so nothing here may rely on
// another file-level object being ready.
QList<Row> makeRows()
{
    const QStringList kEmailAccount{QStringLiteral("email"), QStringLiteral("password")};
    // The password is third here but second in kEmailAccount, so code should find a value by its
    // field name, not by a fixed index.
    const QStringList kServerAccount{QStringLiteral("serverUrl"), QStringLiteral("username"),
                                     QStringLiteral("password")};
    QList<Row> rows;
    rows.append(Row{SourceHost::tavrin, QStringLiteral("Tavrin"), QStringLiteral("house"), {}, {}, {},
                    FolderLister::resolver});
    // The row stops after the lister, so playNeedsAccount stays false and the account lists stay
    // empty, which makes hasAccount() false.
    rows.append(Row{SourceHost::onedrive, QStringLiteral("OneDrive"), QStringLiteral("cloud"),
                    QStringLiteral("onedrive:"), {}, QStringLiteral("onedrive:"), FolderLister::resolver});
    rows.append(Row{SourceHost::gdrive, QStringLiteral("Google Drive"), QStringLiteral("cloud"),
                    QStringLiteral("gdrive:"), {}, QStringLiteral("gdrive:"), FolderLister::resolver});
    // The key lists run parallel to the account fields: index 1 is "password", kept under
    // "fshare_vip_password", suggested under "fshare_suggested_password" and read from the cloud
    // field "fsharePassword". Session keys follow no such pairing.
    rows.append(Row{SourceHost::fshare, QStringLiteral("Fshare"), QStringLiteral("cloud"), QStringLiteral("fshare:"),
                    QStringLiteral("fshare:file:"), QStringLiteral("fshare:folder:"), FolderLister::fshare, true,
                    kEmailAccount,
                    {QStringLiteral("fshare_vip_email"), QStringLiteral("fshare_vip_password")},
                    QStringLiteral("fshare_keychain_ok"),
                    {QStringLiteral("fshare_session_token"), QStringLiteral("fshare_session_id")},
                    {QStringLiteral("fshare_suggested_email"), QStringLiteral("fshare_suggested_password")},
                    {QStringLiteral("fshareEmail"), QStringLiteral("fsharePassword")}});
    rows.append(Row{SourceHost::pikpak, QStringLiteral("PikPak"), QStringLiteral("cloud"), QStringLiteral("pikpak:"),
                    QStringLiteral("pikpak:file:"), QStringLiteral("pikpak:folder:"), FolderLister::pikpak, true,
                    kEmailAccount,
                    {QStringLiteral("pikpak_vip_email"), QStringLiteral("pikpak_vip_password")},
                    QStringLiteral("pikpak_keychain_ok"),
                    {QStringLiteral("pikpak_access_token")},
                    {QStringLiteral("pikpak_suggested_email"), QStringLiteral("pikpak_suggested_password")},
                    {QStringLiteral("pikpakEmail"), QStringLiteral("pikpakPassword")}});
    // A WebDAV file's path is "webdav:" + its server path; a group's is the same form.
    rows.append(Row{SourceHost::webdav, QStringLiteral("WebDAV"), QStringLiteral("wireless"), QStringLiteral("webdav:"),
                    QStringLiteral("webdav:"), QStringLiteral("webdav:"), FolderLister::webdav, false,
                    kServerAccount,
                    {QStringLiteral("webdav_server_url"), QStringLiteral("webdav_username"), QStringLiteral("webdav_password")},
                    QStringLiteral("webdav_keychain_ok"),
                    {},
                    {QStringLiteral("webdav_suggested_server_url"), QStringLiteral("webdav_suggested_username"),
                     QStringLiteral("webdav_suggested_password")},
                    {QStringLiteral("webdavServerUrl"), QStringLiteral("webdavUsername"), QStringLiteral("webdavPassword")}});
    return rows;
}

} // namespace

const QList<Row> &all()
{
    static const QList<Row> rows = makeRows();
    return rows;
}

const Row &of(SourceHost host)
{
    for (const Row &row : all()) {
        if (row.host == host)
            return row;
    }
    // Reaching this is undefined behaviour, not a reported error, so a new SourceHost value needs
    // its row before anything asks for it.
    Q_UNREACHABLE();
}

QList<const Row *> withAccounts()
{
    QList<const Row *> rows;
    // The loop variable must stay a reference: its address is stored, and a copy would be gone
    // after each pass.
    for (const Row &row : all()) {
        if (row.hasAccount())
            rows.append(&row);
    }
    return rows;
}

} // namespace SourceHosts
