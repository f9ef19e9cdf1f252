"""A signed-out user whose NAS and PikPak accounts are kept on this device adds films from them: the
input bar's "Add files" button opens the source menu, each drive opens in its explorer; folders open
by name and the breadcrumb leads back; ticks stay while other folders open; the PikPak folder of 150
items shows 100 and the rest on "Load more..."; a listing the host fails shows the connection error
with "Retry", which reads the folder again; confirming puts the ticked files and folders into the
library on the home screen."""
import os
import re
import subprocess
import time

import pyatspi

import device_state
from journey import Journey, JourneyFailure, run
from webdav_server import WebDavServer

FIELD = "Paste link media stream"
NAS_USER = "demo"
NAS_PASSWORD = "nas-pass-2Qx"
PIKPAK_EMAIL = "pikpak@ciravo.test"
PIKPAK_PASSWORD = "pikpak-pass-123"
PIKPAK_LISTING = "/pikpak-drive/drive/v1/files"
ADD_N_ITEMS = re.compile(r"^Add \d+ items$")


def open_drive(j, entry):
    j.press("Add files", role="push button")
    j.wait_for("dialog", "Add files")  # the menu is named for screen readers
    j.wait_for("push button", "Trên thiết bị")
    j.press(entry, role="push button")
    j.wait_gone("push button", "Trên thiết bị")


def page_node(j, role, name, timeout=20):
    """The node of that role and name on the explorer page: the page lies over the home screen (which
    stays in the tree with its own "Movies" tab), so the last match is the page's."""
    j.wait_for(role, name, timeout)
    return j.find_all(role, name)[-1]


def press_on_page(j, name, role="push button"):
    j.press(page_node(j, role, name))


def open_folder(j, name):
    """A folder row, or an earlier breadcrumb entry: the name becomes the breadcrumb's current entry."""
    press_on_page(j, name)
    j.wait_for("label", name)


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def expect_checked(j, name, role="check box"):
    if not checked(page_node(j, role, name)):
        raise JourneyFailure(f"{name} is not ticked any more")


def wait_for_tile(j, name, timeout=30):
    """A tile of the home screen's library (a push button of its grid, not the tab of that name)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for node in j.find_all("push button", name):
            parent = node.parent
            if parent is not None and parent.getRoleName() == "list":
                return node
        time.sleep(0.1)
    j.wait_for("list", f"a tile named {name}")  # fails with the tree and a screenshot


def scroll_list_down(j, until, notches=15, tries=20):
    """Turns the mouse wheel over the explorer's list until `until()` holds (the list makes only
    the rows in view, so rows further down appear to a screen reader as the user scrolls)."""
    anchor = j.wait_for("push button", re.compile(r"^(Add \d+ items|Select all)$"))
    x, y, w, _ = anchor.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    for _ in range(tries):
        if until():
            return
        j.focus()
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y - 150), "click", "--repeat", str(notches),
                        "--delay", "10", "5"], check=True)
        time.sleep(0.3)
    if not until():
        j.wait_for(None, "the end of the list")  # fails with the tree and a screenshot


def webdav(j):
    open_drive(j, "WebDAV")
    j.wait_for("label", "NAS")  # the breadcrumb's current entry
    open_folder(j, "Series")
    open_folder(j, "Long.Road.Home.S02.720p")
    j.press("Long.Road.Home.S02E01.720p.HDTV.mp4", role="check box")
    j.press("Long.Road.Home.S02E02.720p.HDTV.mp4", role="check box")
    j.wait_for("push button", "Add 2 items")
    j.screenshot(j.shots_dir + "/webdav-explorer.png")

    # Back to the root through the breadcrumb: the two deeper entries go.
    open_folder(j, "NAS")
    j.wait_gone(None, "Long.Road.Home.S02.720p")
    open_folder(j, "Movies")
    j.press("Northern.Lights.2019", role="check box")
    j.wait_for("push button", "Add 3 items")

    # The ticks made in the other folder are still there.
    open_folder(j, "NAS")
    open_folder(j, "Series")
    open_folder(j, "Long.Road.Home.S02.720p")
    expect_checked(j, "Long.Road.Home.S02E01.720p.HDTV.mp4")
    expect_checked(j, "Long.Road.Home.S02E02.720p.HDTV.mp4")
    if checked(j.wait_for("check box", "Long.Road.Home.S02E03.720p.HDTV.mp4")):
        raise JourneyFailure("a file never ticked shows as ticked")

    j.press("Add 3 items", role="push button")
    j.wait_gone("push button", ADD_N_ITEMS)
    wait_for_tile(j, "Northern.Lights.2019")
    wait_for_tile(j, "Long.Road.Home.S02E01.720p.HDTV")
    wait_for_tile(j, "Long.Road.Home.S02E02.720p.HDTV")


def pikpak(j):
    open_drive(j, "PikPak")
    j.wait_for("dialog", "PikPak")  # the page is named after its folder
    j.wait_for("label", "PikPak")
    j.wait_for("push button", "Drama.Box", timeout=30)

    # The host fails the listing and its one retry after a fresh sign-in.
    j.add_fault({"path": PIKPAK_LISTING, "method": "GET", "status": 500, "times": 2})
    press_on_page(j, "Drama.Box")
    j.wait_for("label", "Connection error, try again")
    if j.exists(None, re.compile(r"500|status")):
        raise JourneyFailure("the failure shows the HTTP client's wording")
    j.screenshot(j.shots_dir + "/pikpak-explorer-error.png")
    j.press("Retry", role="push button")
    j.wait_for("check box", "Drama.Box.E001.mp4", timeout=30)
    j.wait_gone("label", "Connection error, try again")

    # The first page holds 100 items; the rest come on "Load more...".
    scroll_list_down(j, lambda: j.exists("push button", "Load more..."))
    j.wait_for("check box", "Drama.Box.E100.mp4")
    if j.exists("check box", "Drama.Box.E101.mp4"):
        raise JourneyFailure("the first page shows more than 100 items")
    j.press("Load more...", role="push button")
    scroll_list_down(j, lambda: j.exists("check box", "Drama.Box.E150.mp4"))
    j.wait_gone("push button", "Load more...")
    pages = [r for r in j.requests(PIKPAK_LISTING)
             if r["path"] == PIKPAK_LISTING and "page_token" in r.get("query", {})]
    if len(pages) != 1:
        raise JourneyFailure(f"expected one request for the second page, saw {len(pages)}")
    j.press("Drama.Box.E150.mp4", role="check box")
    j.wait_for("push button", "Add 1 items")

    # A tick at the root stays while another folder is opened and left.
    open_folder(j, "PikPak")
    press_on_page(j, "Movies", role="check box")
    j.wait_for("push button", "Add 2 items")
    open_folder(j, "Series")
    j.wait_for("push button", "Ember.Coast.S01")
    open_folder(j, "PikPak")
    expect_checked(j, "Movies")
    j.wait_for("push button", "Add 2 items")
    j.screenshot(j.shots_dir + "/pikpak-explorer.png")

    j.press("Add 2 items", role="push button")
    j.wait_gone("push button", ADD_N_ITEMS)
    wait_for_tile(j, "Drama.Box.E150")
    wait_for_tile(j, "Movies")


def journey():
    media = os.environ["CIRAVO_TEST_MEDIA"]
    with WebDavServer(os.path.join(media, "index", "hn1"), NAS_USER, NAS_PASSWORD) as nas:
        def accounts_on_this_device(app):
            device_state.keep_pikpak_account(app, PIKPAK_EMAIL, PIKPAK_PASSWORD)
            device_state.keep_webdav_account(app, nas.url, NAS_USER, NAS_PASSWORD)

        with Journey(prepare=accounts_on_this_device) as j:
            j.wait_for("text", FIELD, timeout=30)
            webdav(j)
            pikpak(j)


if __name__ == "__main__":
    run(journey)
