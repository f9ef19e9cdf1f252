import Ciravo

// The PikPak VIP account: connected, or the one synced from the cloud.
HostAccountDialog {
    account: HostAccounts.pikpak
}
