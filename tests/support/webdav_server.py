"""A real WebDAV server (rclone) on 127.0.0.1 for journeys, serving one folder with Basic
authorisation:

    with WebDavServer(folder, "demo", "demo-webdav-123") as nas:
        with Journey(devserver_args=["--webdav-url", nas.url]) as j:
            ...
"""
import os
import re
import subprocess
import tempfile
import time

STARTED = re.compile(r"started on (http://127\.0\.0\.1:\d+)/")


class WebDavServer:
    def __init__(self, root, user, password, timeout=20):
        self.root = root
        self.user = user
        self.password = password
        self.timeout = timeout
        self.url = None
        self._process = None
        self._log = None

    def __enter__(self):
        self._log = tempfile.NamedTemporaryFile(prefix="journey-webdav-", suffix=".log", delete=False)
        env = dict(os.environ, RCLONE_CONFIG="/dev/null")
        self._process = subprocess.Popen(
            ["rclone", "serve", "webdav", self.root, "--addr", "127.0.0.1:0", "--dir-cache-time", "0s",
             "--user", self.user, "--pass", self.password],
            env=env, stdout=self._log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline and self._process.poll() is None:
            with open(self._log.name, encoding="utf-8", errors="replace") as log:
                match = STARTED.search(log.read())
            if match:
                self.url = match.group(1)
                return self
            time.sleep(0.05)
        with open(self._log.name, encoding="utf-8", errors="replace") as log:
            output = log.read()[-2000:]
        self.__exit__(None, None, None)
        raise RuntimeError(f"rclone did not start (scripts/deps installs it): {output}")

    def __exit__(self, kind, value, tb):
        if self._process is not None:
            self._process.terminate()
            try:
                self._process.wait(5)
            except subprocess.TimeoutExpired:
                self._process.kill()
            self._process = None
        if self._log is not None:
            self._log.close()
            os.unlink(self._log.name)
            self._log = None
        return False
