"""A viewer reaches the plain episode list of a series by its address, scrolls on to the second page
and plays its last episode from its row."""
import hashlib
import json
import os
import subprocess
import tempfile

from journey import Journey, JourneyFailure, run, _bin

FOLDER = "/Series/Long.Road.Home.S02.720p"  # 26 episodes on the back end's index server, 20 a page


def sha1(text):
    return hashlib.sha1(text.encode()).hexdigest()


def journey():
    group = {"id": sha1(FOLDER), "name": "Long Road Home", "folderPath": FOLDER, "serverKey": "hn1",
             "genre": [], "artist": [], "isMovie": False, "addedAt": "2024-05-01T12:00:00.000",
             "episodeCount": 26, "sourceCode": "LONGROAD"}  # a code: no automatic metadata
    backup = os.path.join(tempfile.mkdtemp(prefix="ciravo-long-road-"), "library.json")
    with open(backup, "w") as f:
        json.dump({"files": [], "groups": [group]}, f)

    with Journey() as j:
        j.wait_request("/backend/verify-device")
        cli = [_bin("ciravo"), "--data-dir", j.app.profile_dir, "--config", j.config_path]
        subprocess.run(cli + ["library", "import", backup], check=True, timeout=30)
        j.wait_for(None, "Long Road Home")
        shown = subprocess.run(cli + ["show", "/episode-list/" + group["id"]], capture_output=True, text=True,
                               timeout=30)
        if shown.returncode != 0:
            raise JourneyFailure(f"show failed: {shown.stderr}")

        j.wait_for("list item", "Long.Road.Home.S02E01.720p.HDTV")
        j.wait_for(None, "Long Road Home")  # the bar's title
        j.screenshot(j.shots_dir + "/episode-list.png")
        if len(j.requests("/index/hn1")) != 1:
            raise JourneyFailure("more than the first page was asked for before scrolling")
        # Scrolling towards the end brings the next page by itself.
        j.move_pointer(400, 400)
        subprocess.run(["xdotool", "click", "--repeat", "25", "--delay", "30", "5"], check=True, timeout=10)
        last = j.wait_for("list item", "Long.Road.Home.S02E26.720p.HDTV")
        if len(j.requests("/index/hn1")) != 2:
            raise JourneyFailure(f"the pages asked for: {j.requests('/index/hn1')}")

        j.press(last)
        j.wait_for("label", "Long.Road.Home.S02E26.720p.HDTV", timeout=30)
        j.wait_player_control("Tạm dừng")  # it plays


if __name__ == "__main__":
    run(journey)
