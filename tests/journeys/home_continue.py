"""A user who last watched a film finds the card that resumes it on the home screen and, through it,
the film playing in the player."""
import hashlib
import json
import os
import re
import subprocess

from journey import Journey, run

TITLE = "Harbor Lights"


def make_film(path, seconds):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    f"testsrc2=size=640x360:rate=25:duration={seconds}", "-c:v", "libx264", "-preset",
                    "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", path], check=True, timeout=60)


def remember_last_opened(app, path):
    """Writes the film as the last opened one into the profile, as opening it from its page does."""
    prefs_path = os.path.join(app.profile_dir, "preferences.json")
    with open(prefs_path) as f:
        prefs = json.load(f)
    record = {"id": hashlib.sha1(path.encode()).hexdigest(), "name": os.path.basename(path), "path": path,
              "size": os.path.getsize(path), "format": "mp4", "category": "movie",
              "addedAt": "2026-01-02T10:00:00.000", "title": TITLE}
    prefs["lastOpenedFile"] = json.dumps(record)
    with open(prefs_path, "w") as f:
        json.dump(prefs, f)


def journey():
    with Journey() as j:
        j.wait_for("text", "Paste link media stream", timeout=30)
        film = os.path.join(j.documents_dir(), "Harbor.Lights.2021.mp4")
        make_film(film, 20)
        j.quit()
        remember_last_opened(j.app, film)
        j.app.start()

        card = j.wait_for("push button", f"WATCHING: {TITLE}", timeout=30)
        j.screenshot(j.shots_dir + "/continue-card.png")
        j.press(card)
        j.wait_for("panel", TITLE)
        j.wait_player_control("Tạm dừng")  # it plays
        # The home screen leaves once the player has slid in over it.
        j.wait_gone("push button", f"WATCHING: {TITLE}", timeout=5)


if __name__ == "__main__":
    run(journey)
