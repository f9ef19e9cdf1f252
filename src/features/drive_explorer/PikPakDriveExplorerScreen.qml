import Ciravo

// The user's PikPak drive, folder by folder and page by page.
DriveExplorerScreen {
    explorer: DriveExplorers.pikpak
}
