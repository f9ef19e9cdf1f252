"""A user adds direct addresses from the input bar (a film, an episode, a file that is no video), finds
them through the tabs, the search and the sort menu, then selects every tile and deletes them."""
import re
import subprocess

import pyatspi

from journey import Journey, JourneyFailure, run

FIELD = "Paste link media stream"


def type_text(j, name, text):
    """Types into a text field as a person does: focus it, select what it holds, type over it
    (a field of this toolkit offers no editable-text interface to set its contents directly)."""
    j.press(name, role="text")
    j.key("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


def add_address(j, address, report):
    type_text(j, FIELD, address)
    j.press("Send", role="push button")
    j.wait_for("label", report)


def long_press(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 3), "mousedown", "1", "sleep", "1.2",
                    "mouseup", "1"], check=True)


def tiles_left_to_right(j):
    nodes = [n for n in j.find_all("push button") if n.parent is not None and n.parent.getRoleName() == "list"]
    return [n.name for n in sorted(nodes, key=lambda n: n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[0])]


def sort_by(j, label):
    j.press("Sort", role="push button")
    j.wait_for("popup menu", "Sort")  # the menu is named for screen readers
    j.press(j.wait_for("menu item", label))
    j.wait_gone("menu item", label)


def journey():
    with Journey() as j:
        j.wait_for("text", FIELD, timeout=30)
        j.wait_for("label", "Nothing here yet")
        add_address(j, "https://cdn.example.com/films/Movie.2020.mkv", "Added: Movie.2020.mkv")
        add_address(j, "https://idx.example.com/download?path=/tv/Show.S01E03.mp4", "Added: Show.S01E03.mp4")
        add_address(j, "https://cdn.example.com/notes.txt", "Unsupported format: .txt")
        add_address(j, "https://cdn.example.com/films/Another.Film.mp4", "Added: Another.Film.mp4")
        j.wait_for("push button", "Movie.2020")
        j.wait_for("push button", "Show")
        if j.exists("push button", "notes"):
            raise JourneyFailure("the address that is no video was added")

        # Tabs: the series tab has only the series, the films tab only the films.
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
        if j.exists("push button", "Another.Film"):
            raise JourneyFailure("the search kept a film that does not match")
        j.press("Close search")
        j.wait_for("push button", "Show")
        j.wait_for("push button", "Another.Film")

        # Sort: the series first, then the films in the chosen order.
        sort_by(j, "Name Z–A")
        order = tiles_left_to_right(j)
        if order != ["Show", "Movie.2020", "Another.Film"]:
            raise JourneyFailure(f"Z–A shows {order}")
        sort_by(j, "Name A–Z")
        order = tiles_left_to_right(j)
        if order != ["Show", "Another.Film", "Movie.2020"]:
            raise JourneyFailure(f"A–Z shows {order}")
        j.screenshot(j.shots_dir + "/library.png")

        # Selection mode by a long press; select all; delete.
        long_press(j.wait_for("push button", "Show"))
        j.wait_for("label", "1 selected")
        j.press("Chọn hết")
        j.wait_for("label", "3 selected")
        j.press("Delete", role="push button")
        j.wait_for("label", "Nothing here yet")
        for name in ("Show", "Movie.2020", "Another.Film"):
            if j.exists(None, name):
                raise JourneyFailure(f"the deleted tile {name} is still shown")


if __name__ == "__main__":
    run(journey)
