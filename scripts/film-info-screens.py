"""The pictures of scripts/film-info-screens: the real program against the development back end, one
run per language, each screen opened with `ciravo show` in a window of each width and theme."""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time

from journey import Journey, _bin

OUT = sys.argv[1]
LONG = ("An Extraordinarily Long Series Title That Keeps Going Well Past Where Any Sensible Title Would "
        "Have Stopped, Just To See Where It Wraps")


def sha1(text):
    return hashlib.sha1(text.encode()).hexdigest()


def server_file(folder, name, size):
    path = folder + "/" + name
    return {"id": sha1(path), "name": name, "path": path, "size": size, "format": "mkv",
            "category": "tvSeries", "addedAt": "2024-05-01T12:00:00.000", "serverKey": "hn1"}


def library(devserver):
    harbor_folder = "/Series/The.Quiet.Harbor.S01.1080p.WEB-DL.x264"
    harbor = {"id": sha1(harbor_folder), "name": "The Quiet Harbor", "folderPath": harbor_folder,
              "serverKey": "hn1", "sourceCode": "QH2024", "isMovie": False, "addedAt": "2024-05-01T12:00:00.000",
              "coverPath": devserver + "/images/w780/quiet-harbor-poster.jpg",
              "backdropPath": devserver + "/images/w1280/quiet-harbor-backdrop.jpg",
              "description": "A harbour town keeps its secrets until a storm washes them ashore. " * 3,
              "genre": ["Drama", "Mystery", "Crime"], "info": "Season 1 · 9 episodes",
              "artist": ["Mara Lind", "Teo Varga", "Ilse Brandt"], "publisher": "Northlight",
              "year": 2024, "rating": 8.1, "totalEpisodes": 9, "episodeCount": 9}
    long_folder = "user_group:" + LONG
    episodes = [server_file("/Series/Long.Titles", f"{LONG.replace(' ', '.')}.S0{s}E{e:02d}.2160p.WEB-DL.Thuyet.Minh.mkv",
                            (s * 10 + e) * 150_000_000)
                for s in (1, 2, 3) for e in range(1, 5)]
    many = {"id": sha1(long_folder), "name": LONG, "folderPath": long_folder, "serverKey": "hn1",
            "sourceCode": "LONG1", "isMovie": False, "addedAt": "2024-05-01T12:00:00.000", "genre": [], "artist": [],
            "episodeCount": len(episodes), "preloadedEpisodes": episodes}
    return {"files": [], "groups": [harbor, many]}, harbor["id"], many["id"]


def shoot(j, path):
    time.sleep(1.5)  # pictures from the network and the list settle
    subprocess.run(["import", "-window", j.app._window_id(), path], check=True, capture_output=True)
    print(path)


def set_language(j, lang):
    """Restarts the program with the language set in its preferences (the library stays)."""
    j.app.quit()
    prefs = os.path.join(j.app.profile_dir, "preferences.json")
    values = {}
    if os.path.exists(prefs):
        with open(prefs) as f:
            values = json.load(f)
    values["appLocale"] = lang
    with open(prefs, "w") as f:
        json.dump(values, f)
    j.app.start()


def shoot_language(j, lang, cli, harbor, many):
    j.wait_for(None, "The Quiet Harbor")
    wid = j.app._window_id()
    for theme in ("dark", "light"):
        if theme == "light":
            j.press("Light theme" if lang == "en" else "Giao diện sáng")
        for width, height in ((800, 700), (1920, 1080)):
            subprocess.run(["xdotool", "windowsize", wid, str(width), str(height)], check=True)
            for name, path in (("backdrop-one-season", "/film-info/" + harbor),
                               ("no-backdrop-seasons-long", "/film-info/" + many),
                               ("episode-list", "/episode-list/" + many)):
                subprocess.run(cli + ["show", path], check=True, timeout=30)
                time.sleep(0.5)
                shoot(j, os.path.join(OUT, f"{name}-{theme}-{lang}-{width}.png"))
                if name != "episode-list":  # and its rows, further down
                    j.move_pointer(width // 2, height // 2)
                    subprocess.run(["xdotool", "click", "--repeat", "4", "--delay", "40", "5"], check=True)
                    shoot(j, os.path.join(OUT, f"{name}-rows-{theme}-{lang}-{width}.png"))
                j.press("Back" if lang == "en" else "Quay lại", "push button")
                time.sleep(0.3)


with Journey() as j:
    j.wait_request("/backend/verify-device")
    contents, harbor, many = library(j.devserver)
    backup = os.path.join(j.data_dir, "library.json")
    with open(backup, "w") as f:
        json.dump(contents, f)
    cli = [_bin("ciravo"), "--data-dir", j.app.profile_dir, "--config", j.config_path]
    subprocess.run(cli + ["library", "import", backup], check=True, timeout=30)
    for language in ("en", "vi"):
        set_language(j, language)
        shoot_language(j, language, cli, harbor, many)
