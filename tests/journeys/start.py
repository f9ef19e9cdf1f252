"""A new user starts the program: the device is checked once, the window is shown with its frame
controls, and a second start on the same profile hands over to the first instead of opening a window."""
import re
import subprocess
import time

from journey import Journey, JourneyFailure, run


def journey():
    with Journey() as j:
        j.wait_for("push button", re.compile(r"."))  # the window frame's buttons are there
        checks = j.wait_request("/backend/verify-device")
        time.sleep(1)  # a second check would follow at once
        checks = j.requests("/backend/verify-device")
        if len(checks) != 1:
            raise JourneyFailure(f"the device check ran {len(checks)} times, expected once")
        j.screenshot(j.shots_dir + "/start.png")

        again = subprocess.run([j.app.process.args[0], "--data-dir", j.app.profile_dir, "--config", j.config_path],
                               capture_output=True, timeout=20)
        if again.returncode != 0:
            raise JourneyFailure(f"a second start on the same profile failed: {again.stderr.decode()[-2000:]}")
        if j.app.process.poll() is not None:
            raise JourneyFailure("the first window closed when the second start handed over")


run(journey)
