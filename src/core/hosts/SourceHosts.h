#pragma once

#include "core/models/MediaEnums.h"

#include <QList>
#include <QString>
#include <QStringList>

// Every place a library file can come from, one row each: how its paths begin, where its account,
// session and suggested account live in the secure store, which fields of the cloud document carry
// the account, who lists its folders, whether playing needs the account, and how screens name it.
//
// Adding a host: one row here, a client under core/net (its requests) with its folder lister under
// core/services, and a stand-in in the development back end (devserver/src/services).
namespace SourceHosts {

// Who lists a host's folders for the resolver.
enum class FolderLister {
    resolver, // the resolver itself (index servers, Google Drive, OneDrive)
    fshare,   // FshareFolders
    pikpak,   // PikPakFolders over the resolver's PikPak session
    webdav,   // WebDavFolders over the resolver's WebDAV client
};

struct Row {
    SourceHost host;
    QString label; // the host's name as screens show it
    QString icon;  // the icon's name (assets/icons/<icon>.svg)
    // Every path of the host begins with its scheme ("fshare:"); its files and folder groups with
    // these prefixes. Empty for hosts whose files are addresses or server paths that only settings
    // or a server key tell apart.
    QString scheme;
    QString filePrefix;
    QString folderPrefix;
    FolderLister lister;
    // Playing one of its files signs in to the host with the stored account, so a screen checks
    // that there is one first.
    bool playNeedsAccount = false;

    // The account, for hosts that have one. Values always come in the order of `accountFields`
    // ("email", "password" or "serverUrl", "username", "password").
    QStringList accountFields;
    QStringList credentialKeys;   // secure-store keys of the stored account
    QString credentialCheckKey;   // preferences key: the secure store gave the account back intact
    QStringList sessionKeys;      // secure-store keys of the host session (token first)
    QStringList suggestionKeys;   // secure-store keys of the account found in the cloud document
    QStringList cloudFields;      // fields of the cloud document that carry the account

    bool hasAccount() const { return !accountFields.isEmpty(); }
};

// Every host, in the order of SourceHost.
const QList<Row> &all();
// The row of a host.
const Row &of(SourceHost host);
// The hosts with an account (Fshare, PikPak, WebDAV), in table order.
QList<const Row *> withAccounts();

} // namespace SourceHosts
