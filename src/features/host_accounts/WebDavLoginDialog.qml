import Ciravo

// The WebDAV server (NAS): connected, or the one synced from the cloud.
HostAccountDialog {
    account: HostAccounts.webdav
}
