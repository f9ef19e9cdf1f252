"""A viewer downloads every episode of a series at once; one episode is gone from its server. The
counter counts only the episodes that arrived, the others get their offline copies, and their rows
say so; the missing episode's row says why it did not arrive."""
import hashlib
import json
import os
import re
import subprocess
import tempfile
import time

from journey import Journey, JourneyFailure, run, _bin

FOLDER = "/Series/Long.Road.Home.S02.720p"


def sha1(text):
    return hashlib.sha1(text.encode()).hexdigest()


def server_file(name, size):
    path = FOLDER + "/" + name
    return {"id": sha1(path), "name": name, "path": path, "size": size, "format": "mp4",
            "category": "tvSeries", "addedAt": "2024-05-01T12:00:00.000", "serverKey": "hn1"}


def journey():
    clip = os.path.join(os.environ["CIRAVO_TEST_MEDIA"], "index/hn1" + FOLDER, "Long.Road.Home.S02E01.720p.HDTV.mp4")
    size = os.path.getsize(clip)
    # The missing episode comes first, so the counter is read while the next one transfers.
    files = [server_file("Long.Road.Home.S02E00.720p.HDTV.mp4", size)] + [
        server_file(f"Long.Road.Home.S02E0{e}.720p.HDTV.mp4", size) for e in (1, 2, 3)]
    group = {"id": sha1("user_group:Road Trip"), "name": "Road Trip", "folderPath": "user_group:Road Trip",
             "serverKey": "hn1", "genre": [], "artist": [], "isMovie": False,
             "addedAt": "2024-05-01T12:00:00.000", "episodeCount": len(files), "preloadedEpisodes": files,
             "sourceCode": "ROADTRIP"}
    backup = os.path.join(tempfile.mkdtemp(prefix="ciravo-road-"), "library.json")
    with open(backup, "w") as f:
        json.dump({"files": [], "groups": [group]}, f)

    with Journey() as j:
        j.wait_request("/backend/verify-device")
        subprocess.run([_bin("ciravo"), "--data-dir", j.app.profile_dir, "--config", j.config_path,
                        "library", "import", backup], check=True, timeout=30)
        j.press("Road Trip")
        j.wait_for("push button", "Download all")
        j.move_pointer(600, 500)
        subprocess.run(["xdotool", "click", "--repeat", "10", "--delay", "30", "5"], check=True, timeout=10)
        j.wait_for("list item", "Long.Road.Home.S02E03.720p.HDTV")
        # Each copy takes about two seconds to arrive.
        j.add_fault({"path": "/files/", "bytesPerSecond": max(size // 2, 1)})

        j.press("Download all")
        j.wait_request("/files/", 1)  # the missing episode failed; the first real one transfers
        j.wait_for("push button", "0/4", timeout=5)
        j.screenshot(j.shots_dir + "/film-info-download-all.png")
        j.wait_for("push button", "1/4", timeout=15)
        j.wait_for("push button", "Download all", timeout=30)

        copies = os.path.join(j.documents_dir("a"), "Ciravo", "downloads")
        deadline = time.time() + 5
        while len(os.listdir(copies)) != 3 and time.time() < deadline:
            time.sleep(0.2)
        if sorted(os.listdir(copies)) != sorted(sha1(FOLDER + "/" + f"Long.Road.Home.S02E0{e}.720p.HDTV.mp4") + ".mp4"
                                               for e in (1, 2, 3)):
            raise JourneyFailure(f"unexpected offline copies: {os.listdir(copies)}")
        deadline = time.time() + 10
        while len(j.find_all("push button", "Delete")) != 3:
            if time.time() > deadline:
                raise JourneyFailure("the rows of the downloaded episodes do not show their copies")
            time.sleep(0.2)

        # The missing episode's row tells why, in place of its size.
        failure = j.wait_for(None, re.compile(r"^Tải thất bại: "), timeout=10)
        row = failure.parent
        while row is not None and row.getRoleName() != "list item":
            row = row.parent
        if row is None or row.name != "Long.Road.Home.S02E00.720p.HDTV":
            raise JourneyFailure(f"the failure is not on the missing episode's row: {row and row.name!r}")
        if len(j.find_all(None, re.compile(r"^Tải thất bại: "))) != 1:
            raise JourneyFailure("more rows than the missing episode's show a failure")
        j.screenshot(j.shots_dir + "/film-info-download-failed.png")


if __name__ == "__main__":
    run(journey)
