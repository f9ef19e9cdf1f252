"""A viewer opens a series from the home screen, sees its seasons, plays an episode from its row,
comes back and finds the episode's progress on its row and the watch button ready to resume."""
import hashlib
import json
import os
import re
import subprocess
import tempfile
import time

from journey import Journey, JourneyFailure, run, _bin


def make_episode(path, seconds):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    f"testsrc2=size=640x360:rate=25:duration={seconds}", "-c:v", "libx264", "-preset",
                    "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", path], check=True, timeout=60)


def sha1(text):
    return hashlib.sha1(text.encode()).hexdigest()


def backup_of_series(name, paths):
    """A library backup with one series of local files (the form `ciravo library import` reads)."""
    files = [{"id": sha1(p), "name": os.path.basename(p), "path": p, "size": os.path.getsize(p),
              "format": "mp4", "category": "tvSeries", "addedAt": "2024-05-01T12:00:00.000"} for p in paths]
    folder = "local:" + name
    group = {"id": sha1(folder), "name": name, "folderPath": folder, "serverKey": "", "genre": [],
             "artist": [], "isMovie": False, "addedAt": "2024-05-01T12:00:00.000", "episodeCount": len(files),
             "preloadedEpisodes": files, "sourceCode": "ZEPHYR"}  # a code: no automatic metadata
    return {"files": [], "groups": [group]}


def scroll(app, down=True, clicks=10):
    """Turns the mouse wheel over the middle of the window."""
    app.move_pointer(600, 500)
    subprocess.run(["xdotool", "click", "--repeat", str(clicks), "--delay", "30", "5" if down else "4"],
                   check=True, timeout=10)


def journey():
    media = tempfile.mkdtemp(prefix="ciravo-series-")
    names = ["Northern Lights S01E01.mp4", "Northern Lights S01E02.mp4", "Northern Lights S02E01.mp4"]
    paths = [os.path.join(media, n) for n in names]
    for p in paths:
        make_episode(p, 14)
    backup = os.path.join(media, "library.json")
    with open(backup, "w") as f:
        json.dump(backup_of_series("Zephyr Tales", paths), f)

    with Journey() as j:
        j.wait_request("/backend/verify-device")
        subprocess.run([_bin("ciravo"), "--data-dir", j.app.profile_dir, "--config", j.config_path,
                        "library", "import", backup], check=True, timeout=30)
        j.press("Zephyr Tales")

        # The film-info screen: two seasons, their chips and headers, the rows, "watch".
        j.wait_for("push button", "Xem phim")
        j.wait_for(None, "All")
        j.wait_for(None, "Season 2")
        scroll(j)
        j.wait_for("list item", "Northern Lights S01E02")
        j.screenshot(j.shots_dir + "/film-info-series.png")

        # Play the second episode from its row, a few seconds, then back.
        j.press("Northern Lights S01E02", "list item")
        j.wait_player_control("Tạm dừng")
        time.sleep(7)  # past the player's 5-second position save
        j.focus()
        j.key("Escape")
        j.wait_for("list item", "Northern Lights S01E02", timeout=15)

        # Back on the screen: the row shows its progress, the button resumes.
        j.wait_for("label", re.compile(r"^00:0\d / 00:1\d$"), timeout=10)
        scroll(j, down=False)
        j.wait_for("push button", "Xem tiếp")
        j.screenshot(j.shots_dir + "/film-info-progress.png")

        # The metadata sheet offers the matches of the episodes' name; a title page address picks
        # another title at once.
        j.press("Tải thông tin & Poster")
        field = j.wait_for("text", re.compile(r"^VD: Logan"))
        j.wait_for(None, re.compile(r"^Chọn phim phù hợp \(\d+\)$"))
        j.type_into(field.name, "https://www.themoviedb.org/tv/90003")
        j.key("Return")  # Enter in the field searches, as the button does
        j.wait_for("label", "Long Road Home")
        if not j.requests("/backend/tmdb/tv/90003"):
            raise JourneyFailure("the title was not looked up by its id")
        j.screenshot(j.shots_dir + "/film-info-metadata.png")


if __name__ == "__main__":
    run(journey)
