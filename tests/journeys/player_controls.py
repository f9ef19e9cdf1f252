"""A viewer who uses a screen reader plays a film and works the player's bars by their actions: full
screen on and off, the subtitle sheet (subtitles off), the audio sheet (the second track), and the
back button, which leaves the player."""
import os
import subprocess
import tempfile

from journey import Journey, JourneyFailure, run


def make_film(path, seconds):
    """A film with two audio tracks (English, Vietnamese)."""
    subprocess.run(["ffmpeg", "-v", "error", "-y",
                    "-f", "lavfi", "-i", f"testsrc2=size=640x360:rate=25:duration={seconds}",
                    "-f", "lavfi", "-i", f"sine=frequency=440:duration={seconds}",
                    "-f", "lavfi", "-i", f"sine=frequency=660:duration={seconds}",
                    "-map", "0", "-map", "1", "-map", "2",
                    "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=vie",
                    "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p",
                    "-c:a", "aac", path], check=True, timeout=60)


def journey():
    media = tempfile.mkdtemp(prefix="ciravo-controls-")
    film = os.path.join(media, "Reader Film.mkv")
    make_film(film, 30)

    with Journey(args=["play", film]) as j:
        j.wait_for("label", "Reader Film")
        j.wait_player_control("Tạm dừng")  # it plays

        j.press(j.wait_player_control("Toàn màn hình"))
        j.wait_player_control("Thu nhỏ")
        j.screenshot(j.shots_dir + "/player-full-screen.png")
        j.press(j.wait_player_control("Thu nhỏ"))
        j.wait_player_control("Toàn màn hình")

        j.press(j.wait_player_control("Subtitle"))
        j.wait_for(None, "Thêm subtitle từ file")
        j.screenshot(j.shots_dir + "/player-subtitle-sheet.png")
        j.press(j.wait_for(None, "Tắt"))
        j.wait_gone(None, "Thêm subtitle từ file")

        j.press(j.wait_player_control("Audio"))
        vietnamese = j.wait_for(None, "Tiếng Việt (Track 2)")
        j.screenshot(j.shots_dir + "/player-audio-sheet.png")
        j.press(vietnamese)
        j.wait_gone(None, "Tiếng Việt (Track 2)")
        # Opened again, the sheet ticks the track chosen.
        j.press(j.wait_player_control("Audio"))
        import pyatspi  # once the program is on the accessibility bus (see journey.py)
        chosen = j.wait_for(None, "Tiếng Việt (Track 2)")
        if not chosen.getState().contains(pyatspi.STATE_CHECKED):
            raise JourneyFailure("the audio sheet does not tick the track chosen")
        j.press(chosen)
        j.wait_gone(None, "Tiếng Việt (Track 2)")

        j.press(j.wait_player_control("Quay lại"))
        j.wait_gone("label", "Reader Film")
        j.wait_for("text", "Paste link media stream", timeout=30)


run(journey)
