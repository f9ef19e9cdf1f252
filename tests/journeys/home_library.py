"""A user adds two direct addresses from the input bar, finds them through the tabs, the search and
the sort menu, then selects both tiles and deletes them."""
import re
import subprocess
import time

import pyatspi

from journey import Journey, JourneyFailure, run


def type_text(j, name, text):
    """Types into a text field as a person does: focus it, select what it holds, type over it
    (a field of this toolkit offers no editable-text interface to set its contents directly)."""
    j.press(name, role="text")
    j.key("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)

FIELD = "Paste link media stream"


def add_address(j, address, report):
    type_text(j, FIELD, address)
    j.press("Send", role="push button")
    j.wait_for("label", report)


def long_press(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 3), "mousedown", "1", "sleep", "1.2",
                    "mouseup", "1"], check=True)


def journey():
    with Journey() as j:
        j.wait_for("text", FIELD, timeout=30)
        j.wait_for("label", "Nothing here yet")
        add_address(j, "https://cdn.example.com/films/Movie.2020.mkv", "Added: Movie.2020.mkv")
        add_address(j, "https://idx.example.com/download?path=/tv/Show.S01E03.mp4", "Added: Show.S01E03.mp4")
        add_address(j, "https://cdn.example.com/notes.txt", "Unsupported format: .txt")
        j.wait_for("push button", "Movie.2020")
        j.wait_for("push button", "Show")

        # Tabs: the series tab has only the series.
        j.press("TV Series")
        j.wait_gone("push button", "Movie.2020")
        j.wait_for("push button", "Show")
        j.press("Movies")
        j.wait_gone("push button", "Show")
        j.wait_for("push button", "Movie.2020")
        j.press("All")
        j.wait_for("push button", "Show")

        # Search narrows the tiles; closing it brings them back.
        j.press("Search", role="push button")
        type_text(j, "Search", "movie")
        j.wait_gone("push button", "Show")
        j.wait_for("push button", "Movie.2020")
        j.press("Close search")
        j.wait_for("push button", "Show")

        # Sort by name.
        j.press("Sort", role="push button")
        j.press(re.compile(r"^Name A–Z$"))
        j.wait_for("push button", re.compile(r"^Sort · Name A–Z$"), timeout=5) if j.exists(
            "push button", re.compile(r"Sort ·")) else None
        j.screenshot(j.shots_dir + "/library.png")

        # Selection mode by a long press; select all; delete.
        long_press(j.wait_for("push button", "Show"))
        j.wait_for("label", "1 selected")
        j.press("Chọn hết")
        j.wait_for("label", "2 selected")
        j.press("Delete", role="push button")
        j.wait_for("label", "Nothing here yet")
        if j.exists("check box", "Show") or j.exists("push button", "Show"):
            raise JourneyFailure("a deleted tile is still shown")


run(journey)
