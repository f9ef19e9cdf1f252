"""A user imports video files from the computer through the input bar's "Add files" menu and the
file picker: a.mkv becomes a film, Show.S01E01.mkv and Show.S01E02.mkv one series "Show" with two
episodes, and notes.txt is dropped by the picker (nothing imported, nothing reported). The copies
are in the library folder of the documents folder.

The picker here is the Qt Quick file dialog (no desktop file dialog under the virtual display); in
Qt 6.4 it chooses one file at a time, so the four files are picked one after the other: by typing
a file's path (Ctrl+L, the path, Enter) and by opening the folder and clicking a file and "Open"."""
import os
import shutil
import subprocess
import time

from journey import Journey, JourneyFailure, run

FIELD = "Paste link media stream"
PICKER = "Add files"  # the picker's title


def make_picks(j):
    """The files on the computer: real clips for the videos, a line of text for the notes."""
    folder = os.path.join(j.data_dir, "on my computer")
    os.makedirs(folder)
    clip = os.path.join(os.environ["CIRAVO_TEST_MEDIA"], "index", "hn1", "Movies", "Northern.Lights.2019",
                        "Northern.Lights.2019.1080p.BluRay.x264.mkv")
    for name in ("a.mkv", "Show.S01E01.mkv", "Show.S01E02.mkv"):
        shutil.copy(clip, os.path.join(folder, name))
    with open(os.path.join(folder, "notes.txt"), "w", encoding="utf-8") as f:
        f.write("notes\n")
    return folder


def open_picker(j):
    j.press("Add files", role="push button")
    j.press("Trên thiết bị", role="push button")
    j.wait_for("dialog", PICKER)


def type_location(j, path):
    """Ctrl+L opens the picker's location field; Enter opens a folder or chooses a file."""
    j.key("ctrl+l")
    time.sleep(0.3)  # the location field replaces the folder buttons
    subprocess.run(["xdotool", "type", "--delay", "15", path], check=True)
    j.key("Return")


def pick_by_path(j, path):
    open_picker(j)
    type_location(j, path)
    j.wait_gone("dialog", PICKER)


def pick_from_folder(j, folder, name):
    """Opens the folder, clicks the file's row and "Open", as a person with a mouse does."""
    open_picker(j)
    type_location(j, folder)
    j.click(j.wait_for("label", name))  # the file's row (its name)
    j.click(j.wait_for("push button", "Open"))
    j.wait_gone("dialog", PICKER)


def wait_for_tile(j, name, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for node in j.find_all("push button", name):
            if node.parent is not None and node.parent.getRoleName() == "list":
                return node
        time.sleep(0.1)
    j.wait_for("list", f"a tile named {name}")  # fails with the tree and a screenshot


def wait_for_report(j, text):
    j.wait_for("label", text)
    j.wait_gone("label", text, timeout=10)  # the snack bar goes by itself


def journey():
    with Journey() as j:
        folder = make_picks(j)
        library = os.path.join(j.documents_dir(), "Ciravo")
        j.wait_for("text", FIELD, timeout=30)

        pick_by_path(j, os.path.join(folder, "a.mkv"))
        j.wait_for("label", "Added 1 movies")
        wait_for_tile(j, "a")

        pick_from_folder(j, folder, "Show.S01E01.mkv")
        wait_for_tile(j, "Show")
        pick_from_folder(j, folder, "Show.S01E02.mkv")
        deadline = time.monotonic() + 20
        while wait_for_tile(j, "Show").description != "2 tập":
            if time.monotonic() > deadline:
                raise JourneyFailure(f"the series reads {wait_for_tile(j, 'Show').description!r}, not 2 episodes")
            time.sleep(0.1)
        j.screenshot(j.shots_dir + "/local-import.png")

        # The picker drops a file that is no video: nothing is imported and nothing reported.
        wait_for_report(j, "Added 1 movies")
        pick_by_path(j, os.path.join(folder, "notes.txt"))
        time.sleep(1)  # time for a report, were there one
        if j.exists("label", "Added 1 movies") or j.exists("label", "Could not add any files"):
            raise JourneyFailure("picking notes.txt reported an import")
        if j.exists("push button", "notes"):
            raise JourneyFailure("notes.txt entered the library")

        # The series opens with both episodes, the first one first.
        j.press(wait_for_tile(j, "Show"))
        j.wait_for("label", "2 eps", timeout=30)
        j.wait_for("list item", "Show.S01E01")

        copies = sorted(os.listdir(library))
        if copies != ["Show.S01E01.mkv", "Show.S01E02.mkv", "a.mkv"]:
            raise JourneyFailure(f"the library folder holds {copies}")


if __name__ == "__main__":
    run(journey)
