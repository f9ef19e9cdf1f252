"""A viewer opens an episode, pauses it with Space, seeks forward, reaches its end, takes "Watch now"
in the next-episode offer, and the next episode plays."""
import os
import re
import subprocess
import tempfile
import time

from journey import Journey, JourneyFailure, run


def make_episode(path, seconds):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    f"testsrc2=size=640x360:rate=25:duration={seconds}", "-c:v", "libx264", "-preset",
                    "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", path], check=True, timeout=60)


def position_seconds(app):
    """The seconds of the "position / length" text of the bottom bar ("00:07 / 00:12")."""
    app.wake_player()
    label = app.find("label", re.compile(r"^Thời gian phát \d"))
    found = re.search(r"(\d+):(\d+) /", app.text_of(label)) or re.search(r"(\d+):(\d+) /", label.name)
    return int(found.group(1)) * 60 + int(found.group(2))


def journey():
    media = tempfile.mkdtemp(prefix="ciravo-episodes-")
    first = os.path.join(media, "Demo Show S01E01.mp4")
    second = os.path.join(media, "Demo Show S01E02.mp4")
    # Long enough that a 10-second step from the first seconds stays inside the episode.
    make_episode(first, 20)
    make_episode(second, 20)

    with Journey(args=["play", first, second]) as j:
        j.wait_for("label", "Demo Show S01E01")
        j.wait_player_control("Tạm dừng")  # it plays
        j.screenshot(j.shots_dir + "/player-playing.png")

        j.focus()
        j.key("space")
        j.wake_player()
        j.wait_for("push button", "Phát")  # paused
        paused_at = position_seconds(j)
        time.sleep(1.2)
        if position_seconds(j) != paused_at:
            raise JourneyFailure("the position moved while paused")

        j.key("Right")
        deadline = time.time() + 10
        while position_seconds(j) < paused_at + 9:
            if time.time() > deadline:
                raise JourneyFailure(f"seeking forward did not move from {paused_at} s")
            time.sleep(0.2)

        j.key("space")  # play on to the end
        # The offer counts down from 5 s: read it and take "Watch now" at once, before the countdown
        # would start the next episode by itself.
        watch = j.wait_for("push button", "Watch now", timeout=20)
        offer = watch.parent
        texts = [offer.getChildAtIndex(i).name for i in range(offer.childCount)]
        j.press(watch)
        if "Demo Show S01E02" not in texts or not any(re.match(r"^Next episode in [1-5]s$", t or "") for t in texts):
            raise JourneyFailure(f"the offer reads {texts}")

        j.wait_gone("push button", "Watch now")
        j.wake_player()
        j.wait_for("label", "Demo Show S01E02")
        if j.exists("label", "Demo Show S01E01"):
            raise JourneyFailure("the first episode's title is still shown")
        j.wake_player()
        j.wait_player_control("Tạm dừng")
        deadline = time.time() + 10
        while position_seconds(j) < 1:
            if time.time() > deadline:
                raise JourneyFailure("the next episode does not play")
            time.sleep(0.2)


run(journey)
