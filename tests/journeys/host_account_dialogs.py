"""A signed-in user connects the Fshare, PikPak and WebDAV accounts entered on another device: the
storage-services page opens each host's dialog, which offers the account synced from the cloud on a
card; connecting stores it, pushes the library document and shows the account on the page. Removing
the Fshare account brings back its card."""
import os
import re
import time

from journey import Journey, JourneyFailure, run
from webdav_server import WebDavServer
import account_steps as steps

EMAIL = "demo@ciravo.test"
DOCUMENT = "/firestore/v1/projects/ciravo-app/databases/(default)/documents/users/DemoViewer000000000000000001/apps/ciravo"


def wait_for_account_line(app, row_name, account):
    """The row of a host names its account (or "Not connected") in its description."""
    deadline = time.monotonic() + 20
    row = app.wait_for("push button", row_name)
    while row.description != account:
        if time.monotonic() > deadline:
            raise JourneyFailure(f"{row_name} reads {row.description!r}, expected {account!r}")
        time.sleep(0.1)
        row = app.wait_for("push button", row_name)


def pushes(j):
    return [r for r in j.requests(DOCUMENT) if r["method"] == "PATCH" and r["path"] == DOCUMENT]


def connect(j, row_name, title, card, account):
    before = len(pushes(j))
    j.press(row_name, role="push button")
    j.wait_for(None, title)
    j.press(card, role="push button")
    j.wait_gone(None, title)
    wait_for_account_line(j, row_name, account)
    if len(_wait_pushes(j, before + 1)) <= before:
        raise JourneyFailure(f"connecting {row_name} pushed nothing to the cloud")


def _wait_pushes(j, count, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        found = pushes(j)
        if len(found) >= count or time.monotonic() > deadline:
            return found
        time.sleep(0.1)


def journey():
    media = os.environ["CIRAVO_TEST_MEDIA"]
    with WebDavServer(os.path.join(media, "index", "hn1"), "demo", "demo-webdav-123") as nas, \
            Journey(devserver_args=["--webdav-url", nas.url]) as j:
        steps.open_sign_in_sheet(j)
        steps.sign_in_with_one_time_code(j, EMAIL)
        j.wait_request(DOCUMENT)  # the cloud copy, with the accounts entered elsewhere, has been read
        j.press("Storage services", role="push button")
        wait_for_account_line(j, "Fshare VIP", "Not connected")

        connect(j, "Fshare VIP", "Tài khoản Fshare VIP", "Tài khoản từ Cloud: vip@ciravo.test", "vip@ciravo.test")
        connect(j, "PikPak VIP", "Tài khoản PikPak VIP", "Tài khoản từ Cloud: pikpak@ciravo.test",
                "pikpak@ciravo.test")
        j.press("NAS (WebDAV)", role="push button")
        j.wait_for(None, "Chọn NAS đã đồng bộ từ Cloud để kết nối.")
        j.screenshot(j.shots_dir + "/webdav-dialog-suggestion.png")
        j.press("NAS từ Cloud: " + nas.url, role="push button")
        j.wait_gone(None, "Kết nối NAS (WebDAV)")
        wait_for_account_line(j, "NAS (WebDAV)", nas.url)  # the server, not the user name

        # Connected: the dialog shows the account and offers to remove it.
        j.press("Fshare VIP", role="push button")
        j.wait_for(None, "Đã kết nối tài khoản Fshare VIP.")
        j.wait_for(None, "vip@ciravo.test")
        j.screenshot(j.shots_dir + "/fshare-dialog-connected.png")
        j.press("Xoá tài khoản", role="push button")
        j.wait_gone(None, "Tài khoản Fshare VIP")
        wait_for_account_line(j, "Fshare VIP", "Not connected")
        wait_for_account_line(j, "PikPak VIP", "pikpak@ciravo.test")

        # The suggestion is still there: the card comes back.
        j.press("Fshare VIP", role="push button")
        j.wait_for("push button", "Tài khoản từ Cloud: vip@ciravo.test")
        j.press("Cancel", role="push button")
        j.wait_gone(None, "Tài khoản Fshare VIP")
        wait_for_account_line(j, "Fshare VIP", "Not connected")


run(journey)
