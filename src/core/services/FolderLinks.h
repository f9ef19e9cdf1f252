#pragma once

#include <QString>
#include <optional>

struct AppSettings;

// Recognises the shared-folder links of Google Drive, OneDrive and Fshare and reads their ids. The
// host names come from the settings; the path pieces are fixed by the hosts' link forms.
class FolderLinks {
public:
    explicit FolderLinks(const AppSettings &settings);

    // The Drive web host followed by "/drive/folders/", "/open?id=" or "/drive/mobile/folders/".
    bool isGoogleDriveFolder(const QString &url) const;
    // The OneDrive short-link host, the OneDrive web host or the SharePoint domain, followed by "/".
    bool isOneDriveFolder(const QString &url) const;
    // The Fshare domain followed by "/folder/".
    bool isFshareFolder(const QString &url) const;
    // Any of the three.
    bool isFolderLink(const QString &url) const;

    // The id after "folders/", else the value of an "id" query key (letters, digits, "-", "_").
    static std::optional<QString> parseGoogleDriveFolderId(const QString &url);
    // The code after "folder/".
    static std::optional<QString> parseFshareFolderCode(const QString &url);
    // The Graph share token of a link: "u!" and the unpadded base64url form of its UTF-8 bytes.
    static QString encodeShareUrl(const QString &url);

private:
    QString m_googleDriveWebHost;
    QString m_oneDriveShortLinkHost;
    QString m_oneDriveWebHost;
    QString m_sharePointDomainSuffix;
    QString m_fshareDomain;
};
