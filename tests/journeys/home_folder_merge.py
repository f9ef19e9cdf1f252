"""A user pastes a shared Google Drive folder link, merges the chosen episodes and the sub-folder
into one series named in the dialog, and finds it in the library; the history offers the link again."""
import re
import subprocess

from journey import Journey, JourneyFailure, run


def type_text(j, name, text):
    """Types into a text field as a person does: focus it, select what it holds, type over it
    (a field of this toolkit offers no editable-text interface to set its contents directly)."""
    j.press(name, role="text")
    j.key("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)

FIELD = "Paste link media stream"
LINK = "https://drive.google.com/drive/folders/1TidewaterDemoFolderS01aaaaaaaaa"
MERGE = "Gộp các tập phim đã chọn thành 1 bộ"


def journey():
    with Journey() as j:
        j.wait_for("text", FIELD, timeout=30)
        type_text(j, FIELD, LINK)
        j.press("Send", role="push button")
        j.wait_for(None, "Select files to add", timeout=30)
        j.wait_for("label", "5 items")
        j.wait_for(None, "Tidewater.S01E01.1080p.mkv")
        j.press(MERGE)
        j.press("Add 5 items")
        j.wait_for(None, "Nhập tên phim bộ", timeout=30)
        type_text(j, "Tên phim bộ", "Tidewater Complete")
        j.press("Đồng ý")
        j.wait_for("push button", "Tidewater Complete", timeout=30)
        if j.exists("push button", re.compile(r"Tidewater\.S01E0")):
            raise JourneyFailure("merged episodes also appear as single films")
        j.screenshot(j.shots_dir + "/merged.png")

        # The link is in the history.
        j.press("History", role="push button")
        j.wait_for(None, "drive.google.com 1TidewaterDemoFolderS01aaaaaaaaa")


if __name__ == "__main__":
    run(journey)
