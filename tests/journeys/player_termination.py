"""The program asked to end from outside (a desktop session ending, a service manager, `kill`,
Ctrl+C) ends within 2 seconds in every state of the player, by its own handling of the signal (its
exit code says which signal), and keeps the position played to: while the film loads, while it
plays, paused, during the next-episode offer and at the end of the list. Each state is signalled
several times, SIGTERM and SIGINT in turn."""
import os
import re
import signal
import socket
import sqlite3
import subprocess
import tempfile
import threading
import time
from contextlib import closing

from journey import Journey, JourneyFailure, run

# Each state twice by default (SIGTERM, then SIGINT); TERMINATION_ROUNDS=10 for a longer soak.
ROUNDS = int(os.environ.get("TERMINATION_ROUNDS", "2"))
LIMIT_S = 2.0
# The player's spinner while the engine waits for the film.
LOADING = re.compile(r"^(Loading|Đang tải)$")


def make_episode(path, seconds):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    f"testsrc2=size=640x360:rate=25:duration={seconds}", "-c:v", "libx264", "-preset",
                    "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", path], check=True, timeout=60)


def holding_server():
    """A server on 127.0.0.1 that reads each request and holds its answer back: a film that stays
    loading. The event is set once a request for the film has come in full."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    asked = threading.Event()
    held = []

    def hold(connection):
        head = b""
        while b"\r\n\r\n" not in head:
            try:
                chunk = connection.recv(4096)
            except OSError:
                return
            if not chunk:
                return
            head += chunk
        if head.startswith((b"GET ", b"HEAD ")):
            asked.set()

    def accept():
        while True:
            try:
                connection = listener.accept()[0]
            except OSError:
                return
            held.append(connection)
            threading.Thread(target=hold, args=(connection,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return f"http://127.0.0.1:{listener.getsockname()[1]}/Slow Film.mp4", asked


def position_seconds(app):
    app.wake_player()
    label = app.find("label", re.compile(r"^Thời gian phát \d"))
    found = re.search(r"(\d+):(\d+) /", label.name)
    return int(found.group(1)) * 60 + int(found.group(2))


def saved_position(app, name):
    """The position the program keeps for a file, read from its library once it has ended."""
    path = os.path.join(app.profile_dir, "library.sqlite")
    if not os.path.exists(path):
        return None
    with closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True)) as library:
        row = library.execute("SELECT seconds FROM file_positions WHERE name = ?", (name,)).fetchone()
    return row[0] if row else None


def end_with(app, number, state):
    started = time.monotonic()
    app.process.send_signal(number)
    try:
        code = app.process.wait(LIMIT_S + 3)
    except subprocess.TimeoutExpired:
        raise JourneyFailure(f"{state}: the program was still running {LIMIT_S + 3:.0f} s after "
                             f"{signal.Signals(number).name}")
    took = time.monotonic() - started
    app.quit()
    if code != 128 + number:
        raise JourneyFailure(f"{state}: {signal.Signals(number).name} ended the program with {code}, "
                             f"not by its own handling (128 + {int(number)})")
    if took > LIMIT_S:
        raise JourneyFailure(f"{state}: the program took {took:.2f} s to end after "
                             f"{signal.Signals(number).name}")


def journey():
    media = tempfile.mkdtemp(prefix="ciravo-termination-")
    long_film = os.path.join(media, "Stop Show S01E01.mp4")
    short_first = os.path.join(media, "Stop Show S01E02.mp4")
    next_one = os.path.join(media, "Stop Show S01E03.mp4")
    make_episode(long_film, 30)
    make_episode(short_first, 3)
    make_episode(next_one, 10)
    slow, asked = holding_server()

    # Each state is signalled in a program of its own; the journey's first one is the first loading.
    with Journey(args=["play", slow]) as j:
        signals = [signal.SIGTERM, signal.SIGINT]
        for round_number in range(ROUNDS):
            number = signals[round_number % 2]

            if round_number == 0:
                app = j.app
            else:
                asked.clear()
                app = j.open_app(f"loading-{round_number}", args=["play", slow])
            # Loading: the engine has asked for the film and waits for its answer, and the player
            # says so.
            if not asked.wait(20):
                raise JourneyFailure("loading: the film's address was never asked for")
            app.wait_for(None, LOADING, timeout=4)
            end_with(app, number, "loading")

            app = j.open_app(f"playing-{round_number}", args=["play", long_film, next_one])
            app.wait_player_control("Tạm dừng")
            deadline = time.monotonic() + 15
            while position_seconds(app) < 2:
                if time.monotonic() > deadline:
                    raise JourneyFailure("the film does not play on")
                time.sleep(0.2)
            end_with(app, number, "playing")
            saved = saved_position(app, "Stop Show S01E01.mp4")
            if saved is None or saved < 2:
                raise JourneyFailure(f"playing: the position saved is {saved}")

            app = j.open_app(f"paused-{round_number}", args=["play", long_film, next_one])
            app.wait_player_control("Tạm dừng")
            time.sleep(1.5)
            app.press(app.wait_player_control("Tạm dừng"))
            app.wait_player_control("Phát")
            paused_at = position_seconds(app)
            end_with(app, number, "paused")
            saved = saved_position(app, "Stop Show S01E01.mp4")
            if saved is None or abs(saved - paused_at) > 1:
                raise JourneyFailure(f"paused at {paused_at} s: the position saved is {saved}")

            app = j.open_app(f"offer-{round_number}", args=["play", short_first, next_one])
            app.wait_for("push button", "Watch now", timeout=30)
            end_with(app, number, "the next-episode offer")
            if saved_position(app, "Stop Show S01E02.mp4") is None:
                raise JourneyFailure("the offer: no position saved for the finished episode")

            app = j.open_app(f"end-{round_number}", args=["play", short_first])
            app.wait_player_control("Tạm dừng", timeout=30)
            app.wait_player_control("Phát", timeout=30)  # stands at its end
            end_with(app, number, "the end of the list")
            if saved_position(app, "Stop Show S01E02.mp4") is None:
                raise JourneyFailure("the end of the list: no position saved")


run(journey)
