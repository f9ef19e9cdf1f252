"""A viewer whose window is open plays a file from a terminal, named relative to the terminal's
folder: the second start hands the file to the open window, which shows the player on it, and exits."""
import os
import subprocess
import tempfile

from journey import Journey, JourneyFailure, run, _bin


def make_episode(path, seconds):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    f"testsrc2=size=640x360:rate=25:duration={seconds}", "-c:v", "libx264", "-preset",
                    "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", path], check=True, timeout=60)


def journey():
    media = tempfile.mkdtemp(prefix="ciravo-play-")
    make_episode(os.path.join(media, "Demo Show S01E01.mp4"), 20)

    with Journey() as j:
        j.wait_for("text", "Paste link media stream", timeout=30)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", CIRAVO_DOCUMENTS_DIR=j.documents_dir())
        env.pop("CIRAVO_DATA_DIR", None)
        try:
            second = subprocess.run([_bin("ciravo"), "--data-dir", j.app.profile_dir, "--config", j.config_path,
                                     "play", "Demo Show S01E01.mp4"], cwd=media, env=env, timeout=30,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        except subprocess.TimeoutExpired:
            raise JourneyFailure("`ciravo play` beside the open window started a window of its own")
        if second.returncode != 0:
            raise JourneyFailure(f"`ciravo play` ended with {second.returncode}: {second.stdout}")

        j.wait_for("label", "Demo Show S01E01", timeout=30)
        j.wait_for("push button", "Tạm dừng")  # it plays
        j.screenshot(j.shots_dir + "/player-handed-over.png")


if __name__ == "__main__":
    run(journey)
