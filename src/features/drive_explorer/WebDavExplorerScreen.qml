import Ciravo

// The user's WebDAV server (NAS), folder by folder.
DriveExplorerScreen {
    explorer: DriveExplorers.webdav
}
