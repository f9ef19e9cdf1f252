"""Journeys: the real program driven as a screen reader drives it, through AT-SPI.

A journey script runs under tests/support/run-with keyring-xvfb (a virtual display, a private D-Bus
session with an unlocked Secret Service) with /usr/bin/python3. It starts the development back end in
test mode with the demo data, then the program on a fresh profile pointed at it, and finds controls
by their accessible role and name, the way a person using a screen reader does:

    from journey import Journey

    with Journey() as j:                     # back end + program on profile "a"
        j.wait_for("push button", "Sign in")
        j.press("Sign in")
        j.type_into("Email", "demo@ciravo.test")
        j.key("Return")
        j.wait_for("label", "Welcome")
        code = j.last_otp("demo@ciravo.test")
        b = j.open_app("b")                  # a second program (second device) on profile "b"
        b.press("Sign in")

    Journey(prepare=f) and open_app(profile, prepare=f) call f(app) with the profile's (empty, 0700)
    folder before the program first starts there: what a device already had (see device_state.py).

Calls of an App (Journey forwards them to its first app):
    find(role, name, timeout)        the first showing node with that role and name (name: str, or a
                                     compiled regex matched with search); role None matches any role
    find_all(role, name)             every showing node that matches, now
    wait_for(role, name, timeout)    like find; fails the journey with a dump of the tree
    wait_gone(role, name, timeout)   until no showing node matches
    wait_player_control(name)        wait_for a control of the player, showing its controls meanwhile
    wake_player()                    moves the pointer over the video, which shows its controls
    exists(role, name)               whether one matches now
    press(name, role)                the node's first action ("Press", "press", "click", "Toggle" ...)
    type_into(name, text, role)      replaces the text of an editable node (roles "text", "password text"):
                                     its editable-text interface, else focus, select all and type
    text_of(node)                    its text (text interface) or, when that is empty, its name
    key(*keys)                       key presses to the program's window through xdotool ("Escape", "space",
                                     "ctrl+a", "Right"); focus(), click_at(x, y), move_pointer(x, y),
                                     click(node) and point_at(node) (the middle of a node)
    screenshot(path)                 a PNG of the whole virtual display
    dump()                           the accessible tree as indented lines (printed when a wait fails)
    quit(), restart()                end the program; start it again on the same profile
Calls of a Journey: devserver (the address), admin(method, path, body), last_otp(email),
requests(prefix), wait_request(prefix, count, timeout), add_fault(fault), open_app(profile, args, env), data_dir, documents_dir(profile).
Environment: CIRAVO_BIN_DIR and CIRAVO_TEST_MEDIA (set by ciravo_add_journey); JOURNEY_SHOTS keeps
screenshots in that folder.
"""

import atexit
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

os.environ.setdefault("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1")
os.environ.setdefault("NO_AT_BRIDGE", "0")

DEFAULT_TIMEOUT = float(os.environ.get("JOURNEY_TIMEOUT", "20"))
ACTION_NAMES = ("press", "click", "toggle", "activate", "jump", "showmenu", "setfocus")


def _bin(name):
    path = os.path.join(os.environ.get("CIRAVO_BIN_DIR", "build/bin"), name)
    if not os.path.exists(path):
        raise RuntimeError(f"{path} is not built")
    return path


class JourneyFailure(AssertionError):
    pass


class _AtSpiBus:
    """The accessibility bus of this D-Bus session, started once per journey process and kept until it
    ends: the accessibility library holds its connection to the first bus, so journeys run one after
    another in one process must all use that bus."""

    process = None

    @classmethod
    def ensure(cls):
        if cls.process is not None:
            return
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise RuntimeError("journeys need a D-Bus session: run them through tests/support/run-with keyring-xvfb")
        cls.process = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        atexit.register(cls.stop)
        # The launcher owns org.a11y.Bus once it answers; the program asks it for the bus address.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
            if r.returncode == 0:
                return
            time.sleep(0.05)
        raise RuntimeError("the AT-SPI bus did not start")

    @classmethod
    def stop(cls):
        if cls.process is not None:
            cls.process.terminate()
            try:
                cls.process.wait(5)
            except subprocess.TimeoutExpired:
                cls.process.kill()
            cls.process = None


def _matches(value, pattern):
    if pattern is None:
        return True
    if isinstance(pattern, str):
        return value == pattern
    return pattern.search(value or "") is not None


def _name_of(node):
    """A node's name; a hidden password field's is its description (Qt 6.4 withholds the name of a
    field whose text is hidden and reports the field's hint as its description)."""
    name = node.name
    if not name and node.getRoleName() == "password text":
        return node.description
    return name


class App:
    """One running program on one profile."""

    def __init__(self, journey, profile, args=(), env=None, prepare=None):
        self.journey = journey
        self.profile = profile
        self.args = list(args)
        self.extra_env = dict(env or {})
        self.profile_dir = os.path.join(journey.data_dir, "profiles", profile)
        self.log_path = os.path.join(journey.data_dir, f"program-{profile}.log")
        self.process = None
        self._root = None
        self._window = None
        if prepare is not None:
            os.makedirs(self.profile_dir, exist_ok=True)
            os.chmod(self.profile_dir, 0o700)
            prepare(self)
        self.start()

    # -- life ------------------------------------------------------------------------------------
    def start(self):
        os.makedirs(self.profile_dir, exist_ok=True)
        documents = self.journey.documents_dir(self.profile)
        os.makedirs(documents, exist_ok=True)
        env = dict(os.environ)
        env.update({
            "CIRAVO_DOCUMENTS_DIR": documents,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "QT_FORCE_STDERR_LOGGING": "1",  # the program's warnings into its log, not the system journal
            "QT_QUICK_BACKEND": "",
        })
        env.pop("CIRAVO_DATA_DIR", None)
        env.update(self.extra_env)
        cmd = [_bin("ciravo"), "--data-dir", self.profile_dir, "--config", self.journey.config_path] + self.args
        self._log = open(self.log_path, "ab")
        self.process = subprocess.Popen(cmd, env=env, stdout=self._log, stderr=subprocess.STDOUT)
        self._root = None
        self._window = None
        self.root()

    def quit(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None
        self._log.close()
        self._root = None
        self._window = None

    def restart(self):
        self.quit()
        self.start()

    def log(self):
        with open(self.log_path, "r", errors="replace") as f:
            return f.read()

    # -- the tree --------------------------------------------------------------------------------
    def root(self, timeout=DEFAULT_TIMEOUT):
        """The program's application node on the AT-SPI bus."""
        import pyatspi
        if self._root is not None:
            return self._root
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise JourneyFailure(f"the program ended with {self.process.returncode}:\n{self.log()[-4000:]}")
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == self.process.pid and app.childCount > 0:
                        self._root = app
                        return app
                except Exception:
                    continue
            time.sleep(0.1)
        raise JourneyFailure(f"the program never appeared on the accessibility bus:\n{self.log()[-4000:]}")

    def _walk(self, node, depth=0, max_depth=60):
        import pyatspi
        if node is None or depth > max_depth:
            return
        try:
            states = node.getState()
            if depth > 1 and not states.contains(pyatspi.STATE_SHOWING):
                return
        except Exception:
            return
        yield node
        try:
            count = node.childCount
        except Exception:
            return
        for i in range(count):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            yield from self._walk(child, depth + 1, max_depth)

    def find_all(self, role=None, name=None):
        found = []
        for node in self._walk(self.root()):
            try:
                if (role is None or node.getRoleName() == role) and _matches(_name_of(node), name):
                    found.append(node)
            except Exception:
                continue
        return found

    def exists(self, role=None, name=None):
        return bool(self.find_all(role, name))

    def find(self, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            nodes = self.find_all(role, name)
            if nodes:
                return nodes[0]
            if self.process.poll() is not None:
                raise JourneyFailure(f"the program ended with {self.process.returncode} while waiting for "
                                     f"{role!r} {name!r}:\n{self.log()[-4000:]}")
            if time.monotonic() > deadline:
                return None
            time.sleep(0.1)

    def wait_for(self, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        node = self.find(role, name, timeout)
        if node is None:
            self._fail(f"no {role or 'node'} named {name!r} appeared within {timeout:.0f} s")
        return node

    def wake_player(self):
        """Moves the pointer over the video (a little each time), which shows the player's controls."""
        self._wiggle = (getattr(self, "_wiggle", 0) + 1) % 2
        self.move_pointer(400 + 40 * self._wiggle, 300)

    def wait_player_control(self, name, role="push button", timeout=30):
        """Like wait_for, for a control of the player: those hide when the pointer rests, so a
        player that starts slowly (a loaded machine) has hidden them before it plays."""
        deadline = time.monotonic() + timeout
        while True:
            self.wake_player()
            node = self.find(role, name, timeout=1)
            if node is not None:
                return node
            if time.monotonic() > deadline:
                self._fail(f"no {role} named {name!r} appeared within {timeout:.0f} s")

    def wait_gone(self, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while self.exists(role, name):
            if time.monotonic() > deadline:
                self._fail(f"{role or 'node'} named {name!r} was still shown after {timeout:.0f} s")
            time.sleep(0.1)

    def _fail(self, message):
        shot = os.path.join(self.journey.shots_dir, f"failure-{int(time.time() * 1000)}.png")
        try:
            self.screenshot(shot)
            message += f"\nscreenshot: {shot}"
        except Exception:
            pass
        raise JourneyFailure(f"{message}\naccessible tree:\n{self.dump()}\nprogram log (end):\n{self.log()[-3000:]}")

    def dump(self, node=None, depth=0):
        node = node or self.root()
        lines = []
        for n in self._walk(node):
            try:
                level = 0
                p = n
                while p is not None and p != node and level < 60:
                    p = p.parent
                    level += 1
                lines.append("  " * level + f"[{n.getRoleName()}] {n.name!r}")
            except Exception:
                continue
        return "\n".join(lines)

    # -- acting ----------------------------------------------------------------------------------
    def _node(self, role, name, timeout):
        if not isinstance(name, (str, re.Pattern)):
            return name  # already a node
        return self.wait_for(role, name, timeout)

    def _wait_settled(self, node, timeout=3.0):
        """Until the node stays in place: a control that slides in with its page is pressed once
        it is where a person would see it."""
        import pyatspi
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            try:
                extents = tuple(node.queryComponent().getExtents(pyatspi.WINDOW_COORDS))
            except Exception:
                return
            if extents == last:
                return
            last = extents
            time.sleep(0.08)

    def press(self, name, role=None, timeout=DEFAULT_TIMEOUT):
        node = self._node(role, name, timeout)
        self._wait_settled(node)
        action = node.queryAction()
        names = [action.getName(i).lower() for i in range(action.nActions)]
        for wanted in ACTION_NAMES:
            if wanted in names:
                action.doAction(names.index(wanted))
                return node
        self._fail(f"{node.getRoleName()} {node.name!r} offers no press action (actions: {names})")

    def type_into(self, name, text, role=None, timeout=DEFAULT_TIMEOUT):
        if role is None:
            role = re.compile(r"^(text|password text|entry|editbar|spin button)$")
            node = self.find(None, name, timeout) if isinstance(name, (str, re.Pattern)) else name
            deadline = time.monotonic() + timeout
            while node is not None and not role.match(node.getRoleName()) and time.monotonic() < deadline:
                nodes = [n for n in self.find_all(None, name) if role.match(n.getRoleName())]
                node = nodes[0] if nodes else None
                if node is None:
                    time.sleep(0.1)
            if node is None:
                self._fail(f"no text field named {name!r}")
        else:
            node = self._node(role, name, timeout)
        try:
            node.queryEditableText().setTextContents(text)
        except NotImplementedError:
            # Qt 6.4's text fields offer no editable-text interface: type as a person does, into
            # the focused field over what it holds.
            self._focus_node(node, timeout)
            subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)
            if text:
                subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
            self._wait_text(node, text, timeout)
        return node

    def _wait_text(self, node, text, timeout):
        """Until the field holds the typed text (letter case aside: a code field writes capitals), or
        until the program has moved the focus on (a one-digit field passes the rest to the next):
        keys typed through the display reach the program later than xdotool returns, and a button
        that follows the field ignores a press until then (Qt 6.4 reports every control as enabled,
        so a journey cannot see it). A hidden password is compared by its length."""
        import pyatspi
        hidden = node.getRoleName() == "password text"
        deadline = time.monotonic() + timeout
        while True:
            try:
                t = node.queryText()
                held = t.getText(0, t.characterCount)
            except Exception:
                return  # no text interface: nothing to wait for
            if (len(held) == len(text)) if hidden else (held.casefold() == text.casefold()):
                return
            if not node.getState().contains(pyatspi.STATE_FOCUSED):
                return
            if time.monotonic() > deadline:
                self._fail(f"the field {node.name!r} holds {held!r} instead of the typed text")
            time.sleep(0.05)

    def _focus_node(self, node, timeout=DEFAULT_TIMEOUT):
        """Gives the node the keyboard focus (its SetFocus action, else a click on it), in a focused
        window."""
        import pyatspi
        self.focus()
        try:
            action = node.queryAction()
            names = [action.getName(i).lower() for i in range(action.nActions)]
        except NotImplementedError:
            names = []
        if "setfocus" in names:
            action.doAction(names.index("setfocus"))
        else:
            x, y, w, h = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            self.click_at(x + w // 2, y + h // 2)
        deadline = time.monotonic() + timeout
        while not node.getState().contains(pyatspi.STATE_FOCUSED):
            if time.monotonic() > deadline:
                self._fail(f"{node.getRoleName()} {node.name!r} did not take the focus")
            time.sleep(0.05)

    def text_of(self, node):
        try:
            t = node.queryText()
            text = t.getText(0, t.characterCount)
        except Exception:
            text = ""
        return text or node.name  # a text exposed only by its name (a static text) reads empty

    def focus(self):
        wid = self._window_id()
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False, capture_output=True)
        return wid

    def key(self, *keys, delay_ms=30):
        self.focus()
        subprocess.run(["xdotool", "key", "--delay", str(delay_ms)] + list(keys), check=True)

    def key_down(self, key):
        self.focus()
        subprocess.run(["xdotool", "keydown", key], check=True)

    def key_up(self, key):
        subprocess.run(["xdotool", "keyup", key], check=True)

    def move_pointer(self, x, y):
        for attempt in range(3):
            wid = self._window_id()
            moved = subprocess.run(["xdotool", "mousemove", "--window", wid, str(x), str(y)],
                                   capture_output=True)
            if moved.returncode == 0:
                return
            self._window = None  # the window went away between the look-up and the move
        self._fail(f"the pointer cannot be moved onto the program's window ({moved.stderr.decode().strip()})")

    def click_at(self, x, y, button=1):
        self.move_pointer(x, y)
        subprocess.run(["xdotool", "click", str(button)], check=True)

    def point_at(self, node):
        """Moves the pointer to the middle of a node (its place on the display: a node inside a
        popup reports its window coordinates relative to the popup)."""
        import pyatspi
        x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.focus()
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=True)

    def click(self, node, button=1):
        """A click on the middle of a node, as a person with a mouse does."""
        self.point_at(node)
        subprocess.run(["xdotool", "click", str(button)], check=True)

    def _window_id(self, timeout=DEFAULT_TIMEOUT):
        """The program's main window: its largest visible one. Popups, tooltips and menus are windows of
        their own that come and go, so a remembered id is checked before it is used again."""
        if self._window and _window_size(self._window) is not None:
            return self._window
        self._window = None
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                               capture_output=True, text=True)
            sized = [(size, wid) for wid in r.stdout.split() if (size := _window_size(wid)) is not None]
            if sized:
                self._window = max(sized, key=lambda pair: pair[0][0] * pair[0][1])[1]
                return self._window
            time.sleep(0.1)
        self._fail("the program shows no window")

    def screenshot(self, path):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        subprocess.run(["import", "-window", "root", path], check=True, capture_output=True)
        return path


def _window_size(wid):
    """(width, height) of a window, or None once it is gone."""
    r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True)
    if r.returncode != 0:
        return None
    values = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
    try:
        return int(values["WIDTH"]), int(values["HEIGHT"])
    except (KeyError, ValueError):
        return None


class Journey:
    """The development back end plus the programs of one journey."""

    def __init__(self, args=(), env=None, demo=True, devserver_args=(), prepare=None):
        self.data_dir = tempfile.mkdtemp(prefix="ciravo-journey-")
        os.chmod(self.data_dir, 0o700)
        self.shots_dir = os.environ.get("JOURNEY_SHOTS") or os.path.join(self.data_dir, "shots")
        os.makedirs(self.shots_dir, exist_ok=True)
        self.config_path = os.path.join(self.data_dir, "settings.json")
        self.apps = []
        self._devserver = None
        self._args = list(args)
        self._env = dict(env or {})
        self._demo = demo
        self._devserver_args = list(devserver_args)
        self._prepare = prepare

    def __enter__(self):
        try:
            _AtSpiBus.ensure()
            self._start_devserver()
            self.apps.append(App(self, "a", self._args, self._env, self._prepare))
        except BaseException:
            self.close(keep=True)
            raise
        return self

    def __exit__(self, kind, value, tb):
        self.close(keep=kind is not None)
        return False

    def close(self, keep=False):
        for app in self.apps:
            app.quit()
        if self._devserver is not None:
            self._devserver.terminate()
            try:
                self._devserver.wait(5)
            except subprocess.TimeoutExpired:
                self._devserver.kill()
            self._devserver = None
        if keep:
            print(f"[journey] kept {self.data_dir} (logs, profiles, screenshots)", file=sys.stderr)
        elif not os.environ.get("JOURNEY_SHOTS"):
            shutil.rmtree(self.data_dir, ignore_errors=True)

    # -- the development back end ----------------------------------------------------------------
    def _start_devserver(self):
        media = os.environ.get("CIRAVO_TEST_MEDIA", "")
        cmd = [_bin("ciravo-devserver"), "--port", "0", "--data", os.path.join(self.data_dir, "devserver"),
               "--test", "--write-config", self.config_path]
        if self._demo:
            cmd.append("--demo")
        if media:
            cmd += ["--media", media]
        cmd += self._devserver_args
        self._devserver_log = open(os.path.join(self.data_dir, "devserver.log"), "wb")
        self._devserver = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=self._devserver_log, text=True)
        line = self._devserver.stdout.readline().strip()
        if not line.startswith("http://127.0.0.1:"):
            raise RuntimeError(f"the development back end did not start: {line!r}")
        self.devserver = line

    def admin(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.devserver + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                text = r.read().decode()
        except urllib.error.HTTPError as e:
            raise JourneyFailure(f"{method} {path}: {e.code} {e.read().decode(errors='replace')}")
        return json.loads(text) if text else {}

    def last_otp(self, email):
        return self.admin("GET", "/__admin/last-otp?email=" + urllib.request.quote(email))["otp"]

    def requests(self, prefix="/"):
        return self.admin("GET", "/__admin/requests?path=" + urllib.request.quote(prefix)).get("requests", [])

    def wait_request(self, path, count=1, timeout=DEFAULT_TIMEOUT):
        """The logged requests whose path starts with `path`, once there are at least `count`."""
        deadline = time.monotonic() + timeout
        while True:
            found = self.requests(path)
            if len(found) >= count or time.monotonic() > deadline:
                return found
            time.sleep(0.1)

    def add_fault(self, fault):
        return self.admin("POST", "/__admin/faults", fault)["id"]

    def documents_dir(self, profile="a"):
        return os.path.join(self.data_dir, "documents", profile)

    def open_app(self, profile, args=(), env=None, prepare=None):
        app = App(self, profile, args, env, prepare)
        self.apps.append(app)
        return app

    # -- the first program ------------------------------------------------------------------------
    @property
    def app(self):
        return self.apps[0]

    def __getattr__(self, name):
        if name.startswith("_") or not self.__dict__.get("apps"):
            raise AttributeError(name)
        return getattr(self.apps[0], name)


def run(journey_function):
    """Runs one journey function and turns its failure into a non-zero exit with the reason."""
    try:
        journey_function()
    except JourneyFailure as e:
        print(f"JOURNEY FAILED: {e}", file=sys.stderr)
        sys.exit(1)
    print("journey passed")
