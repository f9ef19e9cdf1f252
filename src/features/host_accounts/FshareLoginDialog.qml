import Ciravo

// The Fshare VIP account: connected, or the one synced from the cloud.
HostAccountDialog {
    account: HostAccounts.fshare
}
