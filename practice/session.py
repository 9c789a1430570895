#!/usr/bin/env python3
"""A practice session: the practice table in a browser and the companion beside it, on the
user's display or on a private Xvfb with a window manager, with every click on the display
recorded.

Used by scripts/practice (the README's first command) and by the end-to-end tests, which
drive the same pieces through the Session class.

Nothing is left running: every process started here is ended when the session closes, also
when a step fails; logs and screenshots stay in the session folder for diagnosis.
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import urllib.parse
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
CHROMIUM_FLAGS = [
    "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--disable-translate", "--no-default-browser-check",
    "--force-device-scale-factor=1", "--password-store=basic", "--test-type",
]
GAME_SIZE = (1024, 768)
# Firefox shows its tab and address bars inside the window; a taller window gives the page the
# same room as Chromium's toolbar-less app window.
FIREFOX_WINDOW_SIZE = (1024, 900)
BROWSERS = ("chromium", "firefox")
# Window managers as a player's desktop runs them; those that expect a desktop session get a
# session bus of their own.
WINDOW_MANAGERS = {
    "openbox": ["openbox"],
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off"],
    "mutter": ["dbus-run-session", "--", "mutter", "--x11", "--replace"],
    "kwin": ["dbus-run-session", "--", "kwin_x11", "--replace"],
    "none": None,
}
# Wayland compositors for --wayland, each nested in the private Xvfb as a window of it (as a
# desktop session runs them on the screen) and serving rootless XWayland, on which the browser
# and the companion run as X clients. How each is started, and how its XWayland display is
# found: a line of its log, or (KWin) the display of a program it starts.
WAYLAND_COMPOSITORS = ("weston", "mutter", "kwin")
WAYLAND_SOCKET = "wayland-zindle"
# Weston places the window of an X client once, when it maps it: where the program made the
# window, unless that is the screen's corner (0, 0) or the program asked for another place
# before mapping it (then its own corner, near the top left), the frame's outer corner on the
# asked place; it moves no window afterwards at a program's request. Its frame puts the client
# area this far right of and below the frame's corner; its panel covers the screen's top.
WESTON_CLIENT_OFFSET = (6, 27)
WESTON_PANEL_HEIGHT = 32
# The page zoom levels the browsers step through with Control and +/-, from 100 %.
ZOOM_STEPS = {
    "chromium": [25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300],
    "firefox": [30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 300],
}
# A page reports its zoom through devicePixelRatio, which Firefox rounds to its internal units
# (110 % shows as 1.09): a zoom within this many per cent of a step is that step.
ZOOM_TOLERANCE = 2
FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRunURL": "",
    "app.update.auto": False,
    "app.update.enabled": False,
    "browser.sessionstore.resume_from_crash": False,
    "browser.tabs.warnOnClose": False,
    "extensions.autoDisableScopes": 15,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "media.autoplay.default": 0,
    # The steps of Control and +/-, fixed here so that a session knows them.
    "toolkit.zoomManager.zoomValues": ",".join(
        str(step / 100) for step in ZOOM_STEPS["firefox"]),
}
COMPANION_TITLE = "Runevault Zindle 3.0 - Vexa version"
# The companion's buttons, by the names its --layout file gives them.
AUTOPLAY_BUTTON = "autoplay"
SHOW_HINT_BUTTON = "show_hint"
PLAY_HINT_BUTTON = "play_hint"
COLLAPSE_BUTTON = "collapse"

# Bounded waits.
# The companion's status lines once it has located the game area.
GAME_FOUND_STATUSES = ("Monitoring game...", "Thinking...", "Playing...")
WINDOW_WAIT_S = 30
SERVER_WAIT_S = 10
HAND_WAIT_S = 90


class SessionError(RuntimeError):
    pass


class Stopped(BaseException):
    """SIGTERM or SIGHUP reached the session: like Ctrl+C, it unwinds to the closing of every
    process, past any handler that catches ordinary errors."""

    def __init__(self, signum):
        super().__init__(f"stopped by {signal.Signals(signum).name}")
        self.signum = signum


STOP_SIGNALS = (signal.SIGTERM, signal.SIGHUP)


def _raise_stopped(signum, _frame):
    raise Stopped(signum)


# What a session writes into its folder; an earlier session's copies are moved aside before a
# new one starts there, so that its events are never read as the new session's.
SESSION_OUTPUTS = ["practice-log.jsonl", "clicks.txt", "companion-report.txt",
                   "companion-layout.txt", "companion",
                   "mid-game.bmp", "failure.bmp"]
SESSION_OUTPUT_PATTERNS = ["*.log", "zindle-chromium-*"]


def set_aside_earlier_session(folder):
    """Moves the outputs of an earlier session in `folder` into a new `earlier-N` subfolder
    and returns it, or None when the folder holds none. Nothing is deleted."""
    found = [folder / name for name in SESSION_OUTPUTS if (folder / name).exists()]
    for pattern in SESSION_OUTPUT_PATTERNS:
        found.extend(path for path in folder.glob(pattern) if path not in found)
    if not found:
        return None
    number = 1
    while True:
        aside = folder / f"earlier-{number}"
        try:
            aside.mkdir()
            break
        except FileExistsError:
            number += 1
    for path in found:
        path.rename(aside / path.name)
    return aside


def split_part_option(args):
    """Takes "--part K/N" out of a test script's arguments: (the other arguments, (K, N)), or
    None for the part when it is not there. A malformed part is an error, never all of them."""
    if "--part" not in args:
        return list(args), None
    at = args.index("--part")
    match = re.fullmatch(r"(\d+)/(\d+)", args[at + 1] if at + 1 < len(args) else "")
    if not match or not 1 <= int(match[1]) <= int(match[2]):
        raise SystemExit(f"--part wants K/N with 1 <= K <= N, not {args[at + 1:at + 2]}")
    return list(args[:at]) + list(args[at + 2:]), (int(match[1]), int(match[2]))


def select_part(names, part):
    """Every Nth of `names` from the Kth on (part (K, N)); all of them for None."""
    if part is None:
        return list(names)
    k, n = part
    return list(names)[k - 1::n]


def wait_for(predicate, timeout_s, what, poll_s=0.1):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(poll_s)
    raise SessionError(f"timed out after {timeout_s} s waiting for {what}")


def cpu_seconds(pid):
    """User plus system CPU time of a process, in seconds."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def peak_rss_mib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024.0
    return 0.0


def hold_notation(card_text):
    """A card of the page's log in zindle-tool's notation."""
    if card_text == "W":
        return "??w"
    return card_text


class Session:
    def __init__(self, folder, build_dir, seed=None, private_display=None, play_speed=1,
                 always_hint=True, browser="chromium", wm="openbox", zoom=100, monitors=1,
                 dpi=96, wayland=None):
        self.folder = pathlib.Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.earlier = set_aside_earlier_session(self.folder)
        self.build_dir = pathlib.Path(build_dir)
        self.seed = seed
        self.play_speed = play_speed
        self.always_hint = always_hint
        if browser not in BROWSERS:
            raise SessionError(f"unknown browser {browser!r}: one of {', '.join(BROWSERS)}")
        if wm not in WINDOW_MANAGERS:
            raise SessionError(f"unknown window manager {wm!r}: one of "
                               f"{', '.join(WINDOW_MANAGERS)}")
        if zoom not in ZOOM_STEPS[browser]:
            raise SessionError(f"{browser} has no zoom level {zoom} %: one of "
                               f"{', '.join(map(str, ZOOM_STEPS[browser]))}")
        if monitors not in (1, 2):
            raise SessionError("monitors must be 1 or 2")
        if wayland is not None and wayland not in WAYLAND_COMPOSITORS:
            raise SessionError(f"unknown Wayland compositor {wayland!r}: one of "
                               f"{', '.join(WAYLAND_COMPOSITORS)}")
        self.browser = browser
        # Under a Wayland compositor, it is the window manager of the XWayland windows.
        self.wayland = wayland
        self.wm = wayland or wm
        self.zoom = zoom
        self.monitors = monitors
        self.dpi = dpi
        # Two monitors side by side, each 1024 x 768; the browser on the second.
        self.screen_size = (2048, 768) if monitors == 2 else (1280, 1024)
        if wayland == "weston":
            # Wide enough for the game beside the companion wherever near the top left
            # Weston puts it (see place_browser_beside_companion).
            self.screen_size = (1600, 1024)
        self.browser_origin = (1024, 0) if monitors == 2 else (0, 0)
        self.private_display = (private_display if private_display is not None
                                else not os.environ.get("DISPLAY"))
        self.processes = {}
        self.env = dict(os.environ)
        # The private Xvfb itself, where a nested compositor shows its output; the same as
        # env without one.
        self.host_env = self.env
        self.log_path = self.folder / "practice-log.jsonl"
        self.clicks_path = self.folder / "clicks.txt"
        self.report_path = self.folder / "companion-report.txt"
        self.layout_path = self.folder / "companion-layout.txt"
        self.history_path = self.folder / "companion" / "data" / "runevault-zindle" / "hands.db"
        self.port = None
        self.browser_window = None
        self.companion_window = None
        self.browser_rect = None
        self.companion_rect = None
        self.games_expected = None
        self.previous_handlers = {}

    # --- processes ------------------------------------------------------------------------

    def _start(self, name, command, **kwargs):
        log = open(self.folder / f"{name}.log", "w")
        process = subprocess.Popen(command, stdout=kwargs.pop("stdout", log), stderr=log,
                                   env=kwargs.pop("env", self.env), start_new_session=True,
                                   **kwargs)
        self.processes[name] = process
        return process

    def _stop(self, name, grace_s=5):
        process = self.processes.pop(name, None)
        if process is None or process.poll() is not None:
            return
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=grace_s)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait(timeout=grace_s)

    def close(self):
        # A second signal while closing must not cut the closing short.
        ignored = {}
        for signum in STOP_SIGNALS:
            if signal.getsignal(signum) is _raise_stopped:
                ignored[signum] = signal.signal(signum, signal.SIG_IGN)
        try:
            for name in ["companion", "browser", "recorder", "tray", "wm", "server", "xvfb"]:
                self._stop(name)
            for name in list(self.processes):
                self._stop(name)
        finally:
            for signum, handler in ignored.items():
                signal.signal(signum, handler)
            self._restore_signals()

    def _catch_signals(self):
        """Processes run in sessions of their own, so a signal to this one reaches none of
        them: SIGTERM and SIGHUP unwind to close() instead of ending Python on the spot."""
        if self.previous_handlers or threading.current_thread() is not threading.main_thread():
            return
        for signum in STOP_SIGNALS:
            self.previous_handlers[signum] = signal.signal(signum, _raise_stopped)

    def _restore_signals(self):
        for signum, handler in self.previous_handlers.items():
            signal.signal(signum, handler)
        self.previous_handlers = {}

    def __enter__(self):
        self._catch_signals()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def xdotool(self, *args, check=True, timeout=15):
        try:
            result = subprocess.run(["xdotool", *map(str, args)], capture_output=True,
                                    text=True, env=self.env, timeout=timeout)
        except subprocess.TimeoutExpired:
            if check:
                raise SessionError(f"xdotool {' '.join(map(str, args))}: no answer in "
                                   f"{timeout} s") from None
            return ""
        if check and result.returncode != 0:
            raise SessionError(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
        return result.stdout.strip()

    # --- the pieces -----------------------------------------------------------------------

    def start_display(self):
        if not self.private_display:
            return
        read_end, write_end = os.pipe()
        width, height = self.screen_size
        self._start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             f"{width}x{height}x24", "-dpi", str(self.dpi), "-nolisten", "tcp",
                             # keeps the monitors set below when the last client leaves
                             "-noreset"],
                    pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise SessionError("Xvfb did not report a display number")
        self.env["DISPLAY"] = f":{number}"
        if self.dpi != 96:
            # Desktops tell programs their DPI through the X resource, as a settings daemon does.
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {self.dpi}\n", text=True,
                           env=self.env, capture_output=True, timeout=15, check=True)
        if self.monitors == 2:
            self.split_screen()
        if self.wayland:
            self.start_compositor()
        else:
            self.start_window_manager()

    def start_compositor(self):
        """The Wayland compositor as a window of the private Xvfb, with XWayland: from here on
        every X client of the session (browser, companion, recorder, xdotool) talks to the
        XWayland server, and the browser sees WAYLAND_DISPLAY as it would in a Wayland
        session."""
        if self.monitors != 1:
            raise SessionError("--wayland runs on one monitor")
        self.host_env = dict(self.env)
        runtime = self.folder / "wayland-runtime"
        shutil.rmtree(runtime, ignore_errors=True)
        runtime.mkdir(mode=0o700)
        width, height = self.screen_size
        env = dict(self.host_env, XDG_RUNTIME_DIR=str(runtime))
        env.pop("WAYLAND_DISPLAY", None)
        log = self.folder / "wm.log"
        if self.wayland == "weston":
            # No idle time: the desktop would lock itself after five quiet minutes.
            command = ["weston", "--backend=x11-backend.so", "--use-pixman", "--idle-time=0",
                       "--xwayland", f"--socket={WAYLAND_SOCKET}", f"--width={width}",
                       f"--height={height}", f"--log={self.folder / 'weston.log'}"]
            log = self.folder / "weston.log"
            pattern = r"xserver listening on display (:\d+)"
        elif self.wayland == "mutter":
            command = ["dbus-run-session", "--", "mutter", "--wayland", "--nested",
                       f"--wayland-display={WAYLAND_SOCKET}"]
            env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = f"{width}x{height}"
            pattern = r"Using public X11 display (:\d+)"
        else:
            # KWin tells its XWayland display only to the programs it starts.
            shown = self.folder / "kwin-display.txt"
            command = ["dbus-run-session", "--", self.kwin_wayland(), "--x11-display",
                       self.host_env["DISPLAY"], "--xwayland", "--socket", WAYLAND_SOCKET,
                       "--width", str(width), "--height", str(height), "--exit-with-session",
                       "sh -c 'echo \"$DISPLAY $XAUTHORITY\" >" + str(shown) +
                       "; exec sleep 86400'"]
            log, pattern = shown, r"^(:\d+)"
        self._start("wm", command, env=env)

        def xwayland_display():
            if self.processes["wm"].poll() is not None:
                raise SessionError(f"the compositor {self.wayland} ended at start; see "
                                   f"{self.folder / 'wm.log'}")
            found = log.exists() and re.search(pattern, log.read_text(), re.MULTILINE)
            return found and found.group(1)

        display = wait_for(xwayland_display, WINDOW_WAIT_S, f"XWayland from {self.wayland}")
        self.env = dict(self.host_env, DISPLAY=display, WAYLAND_DISPLAY=WAYLAND_SOCKET,
                        XDG_RUNTIME_DIR=str(runtime))
        # Mutter and KWin let only clients with their XWayland cookie in.
        cookies = sorted(runtime.glob(".mutter-Xwaylandauth*")) if self.wayland == "mutter" \
            else []
        if self.wayland == "kwin":
            parts = log.read_text().split()
            cookies = [pathlib.Path(parts[1])] if len(parts) > 1 else []
        if cookies:
            self.env["XAUTHORITY"] = str(cookies[0])
        # XWayland starts with its first client: this one waits until it answers.
        wait_for(lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                        capture_output=True, text=True, env=self.env,
                                        timeout=15).returncode == 0,
                 WINDOW_WAIT_S, f"the XWayland server of {self.wayland}")

    def split_screen(self):
        """Two monitors of 1024 x 768 side by side on the one Xvfb screen, as RandR reports
        a desktop spread over two outputs."""
        for name, x in (("left", 0), ("right", 1024)):
            result = subprocess.run(["xrandr", "--setmonitor", name, f"1024/270x768/203+{x}+0",
                                     "none" if x else "screen"], capture_output=True, text=True,
                                    env=self.env, timeout=15)
            if result.returncode != 0:
                raise SessionError(f"xrandr --setmonitor {name}: {result.stderr.strip()}")

    def start_window_manager(self):
        command = WINDOW_MANAGERS[self.wm]
        if command is None:
            return
        self._start("wm", command)

        def managed():
            if self.processes["wm"].poll() is not None:
                raise SessionError(f"the window manager {self.wm} ended at start; see "
                                   f"{self.folder / 'wm.log'}")
            result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                    capture_output=True, text=True, env=self.env, timeout=15)
            return "window id" in result.stdout

        wait_for(managed, WINDOW_WAIT_S, f"the window manager {self.wm}")

    def start_tray(self):
        """A notification area on the private display, for the companion's tray icon."""
        self._start("tray", ["trayer", "--edge", "bottom", "--align", "right",
                             "--widthtype", "pixel", "--width", "96", "--height", "32",
                             "--SetDockType", "true", "--transparent", "false"])
        wait_for(lambda: self.xdotool("search", "--onlyvisible", "--class", "trayer",
                                      check=False).split(),
                 WINDOW_WAIT_S * 2, "the notification area")

    def start_server(self):
        process = self._start("server", [sys.executable, str(ROOT / "practice" / "serve"), "0",
                                         str(self.log_path)], stdout=subprocess.PIPE, text=True)
        line = process.stdout.readline().strip()
        if not line.startswith("port "):
            raise SessionError(f"practice/serve did not start: {line!r}")
        self.port = int(line.split()[1])

    def start_recorder(self):
        probe = self.build_dir / "tools" / "x11-probe" / "x11-probe"
        self._start("recorder", [str(probe), "record-clicks", str(self.clicks_path)])
        wait_for(lambda: self.clicks_path.exists() and "ready" in self.clicks_path.read_text(),
                 WINDOW_WAIT_S, "the click recorder")

    def move_window(self, window, x, y):
        """Moves a window's frame to (x, y) as a program asks its window manager to (Weston
        ignores it: there windows are made where they belong)."""
        self.xdotool("windowmove", window, x, y, check=False)

    def kwin_wayland(self):
        """kwin_wayland, or a copy of it where its file capability (CAP_SYS_NICE) keeps it
        from starting at all, as in a container without that capability: a copy carries
        none."""
        try:
            subprocess.run(["kwin_wayland", "--version"], capture_output=True, timeout=30)
            return "kwin_wayland"
        except PermissionError:
            copy = self.folder / "kwin_wayland"
            shutil.copy(shutil.which("kwin_wayland"), copy)
            return str(copy)

    def start_browser(self):
        url = f"http://127.0.0.1:{self.port}/"
        if self.seed is not None:
            url += f"?seed={self.seed}"
        if getattr(self, "art", "default") != "default":
            url += ("&" if "?" in url else "?") + f"art={self.art}"
        if getattr(self, "slides", None):
            # The page shows these states one after another (N), then deals as usual.
            url += (("&" if "?" in url else "?") + "states=" +
                    urllib.parse.quote(json.dumps(self.slides, separators=(",", ":"))))
        x, y = self.browser_origin
        if self.browser == "chromium":
            profile = tempfile.mkdtemp(prefix="zindle-chromium-", dir=self.folder)
            # Under a Wayland compositor it runs under XWayland, where the companion sees it.
            platform = ["--ozone-platform=x11"] if self.wayland else []
            self._start("browser", ["chromium", *CHROMIUM_FLAGS, *platform,
                                    f"--user-data-dir={profile}",
                                    f"--window-size={GAME_SIZE[0]},{GAME_SIZE[1]}",
                                    f"--window-position={x},{y}", f"--app={url}"])
            window_class = "chromium"
        else:
            profile = pathlib.Path(tempfile.mkdtemp(prefix="zindle-firefox-", dir=self.folder))
            with open(profile / "user.js", "w") as prefs:
                for key, value in FIREFOX_PREFS.items():
                    prefs.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
            width, height = FIREFOX_WINDOW_SIZE
            env = dict(self.env, MOZ_ENABLE_WAYLAND="0")
            self._start("browser", ["firefox-esr", "--no-remote", "--new-instance",
                                    "--profile", str(profile), "--width", str(width),
                                    "--height", str(height), url], env=env)
            window_class = "firefox"
        self.browser_window = wait_for(
            lambda: self.xdotool("search", "--onlyvisible", "--class", window_class,
                                 check=False).split(),
            WINDOW_WAIT_S * 2, "the browser window")[-1]
        # Window managers differ in honouring a requested position; put it there. Weston took
        # the one the browser made its window at.
        if self.wayland != "weston":
            self.move_window(self.browser_window, x, y)
        wait_for(lambda: self.page_events("screen") or self.page_events("slide"),
                 WINDOW_WAIT_S * 2, "the practice page")
        if self.zoom != 100:
            self.set_page_zoom(self.zoom)

    def activate_browser(self):
        """Brings the browser to the front and gives it the keyboard, as a click on its title
        bar would (the focus alone where no window manager runs)."""
        if self.wayland == "weston":
            # Weston grants no activation request of a program; its window switcher
            # (Super+Tab on the compositor's keyboard) moves the focus as a user would.
            for _ in range(3):
                if self.active_window() == int(self.browser_window):
                    return
                subprocess.run(["xdotool", "key", "super+Tab"], env=self.host_env,
                               capture_output=True, timeout=15)
                time.sleep(0.5)
            return
        if self.wm != "none" or not self.private_display:
            self.xdotool("windowactivate", "--sync", self.browser_window, check=False)
        else:
            self.xdotool("windowfocus", "--sync", self.browser_window, check=False)

    def active_window(self):
        """The window the window manager says is active (_NET_ACTIVE_WINDOW), or None."""
        out = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], capture_output=True,
                             text=True, env=self.env, timeout=15).stdout.split()
        try:
            return int(out[-1], 16) if out else None
        except ValueError:
            return None

    def page_zoom(self):
        """The zoom the page last reported, as the browser's nearest zoom step in per cent (the
        report itself when no step is near; None before any report)."""
        views = self.page_events("view")
        if not views:
            return None
        reported = views[-1]["zoom"] * 100
        nearest = min(ZOOM_STEPS[self.browser], key=lambda step: abs(step - reported))
        return nearest if abs(nearest - reported) <= ZOOM_TOLERANCE else round(reported)

    def set_page_zoom(self, percent):
        """Zooms the page as a user would, with Control and +/- in the browser, and waits for
        the page to report the new zoom."""
        steps = ZOOM_STEPS[self.browser]
        current = wait_for(self.page_zoom, WINDOW_WAIT_S, "the page's zoom")
        if current not in steps:
            raise SessionError(f"the page reports a zoom of {current} %, not a step of "
                               f"{self.browser}")
        delta = steps.index(percent) - steps.index(current)
        self.activate_browser()
        key = "ctrl+plus" if delta > 0 else "ctrl+minus"
        for _ in range(abs(delta)):
            self.xdotool("key", "--clearmodifiers", key)
            time.sleep(0.2)
        wait_for(lambda: self.page_zoom() == percent, WINDOW_WAIT_S,
                 f"the page to show a zoom of {percent} %")

    def start_companion(self, extra_settings=None, extra_args=()):
        """Runs the companion from a folder of its own, so its settings file is the session's."""
        home = self.folder / "companion"
        home.mkdir(exist_ok=True)
        binary = home / "zindle"
        shutil.copy2(self.build_dir / "app" / "zindle", binary)
        # Its news download runs in the helper beside it, as in an unpacked copy.
        shutil.copy2(self.build_dir / "app" / "zindle-fetch", home / "zindle-fetch")
        self.write_companion_settings(home, extra_settings)
        # Its hand history in the session's folder too, not in the user's own.
        env = dict(self.env, XDG_DATA_HOME=str(home / "data"))
        extra_args = (*extra_args, *getattr(self, "companion_args", ()))
        self._start("companion", [str(binary), "--report", str(self.report_path), "--layout",
                                  str(self.layout_path), *extra_args], cwd=home, env=env)
        self.companion_window = wait_for(
            lambda: self.xdotool("search", "--onlyvisible", "--name", COMPANION_TITLE,
                                 check=False).split(),
            WINDOW_WAIT_S, "the companion's window")[0]
        if self.wayland != "weston":
            # Beside the game, never over it: right of it, or on the first monitor when the
            # game is on the second.
            beside = 0 if self.browser_origin[0] > 0 else GAME_SIZE[0] + 16
            self.move_window(self.companion_window, beside, 0)
            wait_for(lambda: abs(self.client_rect(self.companion_window)[0] - beside) <= 16,
                     WINDOW_WAIT_S, "the companion's window beside the game")
        wait_for(lambda: self.companion_buttons(), WINDOW_WAIT_S, "the companion's button layout")

    def write_companion_settings(self, home, extra_settings=None):
        """The session's settings file in the companion's folder, where it reads them."""
        settings = {
            "SPEED": {"PlaySpeed:": self.play_speed},
            "GENERAL": {"AlwaysHint:": int(self.always_hint), "MinimizeToTray:": 0,
                        "AlwaysOnTop:": 1},
            "AUTO-PLAY": {"AlwaysPlayAgain:": 1, "PlayTime:": 6, "EditValue:": 0,
                          "BetMax:": 1},
            "SOUND": {"PlaySoundOnStart2:": 0},
        }
        for section, values in (extra_settings or {}).items():
            settings.setdefault(section, {}).update(values)
        with open(home / "Quorvane.ini", "w") as ini:
            for section, values in settings.items():
                ini.write(f"[{section}]\n")
                for key, value in values.items():
                    ini.write(f"{key}={value}\n")

    def place_browser_beside_companion(self):
        """Under Weston the companion's window stays where Weston put it: the browser's is
        made beside it, right of it where the game fits there, else left of it. The place is
        the frame's outer corner, below the panel (never the screen's corner, which Weston
        takes for no place at all)."""
        x, _, width, _ = self.client_rect(self.companion_window)
        frame_left = x - WESTON_CLIENT_OFFSET[0]
        frame_right = x + width + WESTON_CLIENT_OFFSET[0]
        outer_width = GAME_SIZE[0] + 2 * WESTON_CLIENT_OFFSET[0]
        gap = 16
        if frame_right + gap + outer_width <= self.screen_size[0]:
            self.browser_origin = (frame_right + gap, WESTON_PANEL_HEIGHT)
        elif outer_width + gap <= frame_left:
            self.browser_origin = (gap, WESTON_PANEL_HEIGHT)
        else:
            raise SessionError(f"Weston put the companion's window at x={x} (width {width}), "
                               f"where the game fits on neither side of it")

    def start(self, companion=True, extra_settings=None):
        self._catch_signals()
        try:
            self.start_display()
            self.start_server()
            self.start_recorder()
            if companion and self.wayland == "weston":
                # Weston moves no window once it is shown: the companion opens first, where
                # Weston puts it, and the browser beside it.
                self.start_companion(extra_settings)
                self.place_browser_beside_companion()
                self.start_browser()
            else:
                self.start_browser()
                if companion:
                    self.start_companion(extra_settings)
        except BaseException:
            self.screenshot("failure.bmp")
            self.close()
            raise

    # --- observation ----------------------------------------------------------------------

    def page_events(self, kind=None):
        if not self.log_path.exists():
            return []
        events = []
        for line in self.log_path.read_text().splitlines():
            try:
                event = json.loads(line)
            except ValueError:
                continue
            if kind is None or event.get("type") == kind:
                events.append(event)
        return sorted(events, key=lambda e: e.get("seq", 0))

    def clicks(self):
        """Presses on the display since `ignored_presses` (those of an in-app calibration,
        made on the companion's own dialog, are not the play's)."""
        presses = []
        if self.clicks_path.exists():
            for line in self.clicks_path.read_text().splitlines():
                parts = line.split()
                if parts and parts[0] == "press":
                    presses.append((int(parts[1]), int(parts[2]), int(parts[3])))
        return presses[getattr(self, "ignored_presses", 0):]

    def window_rect(self, window, check=True):
        """Outer-ish rectangle of a window: x, y, width, height from xdotool. With check
        False, None for a window that has gone."""
        out = self.xdotool("getwindowgeometry", "--shell", window, check=check)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        if "WIDTH" not in values:
            return None
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                int(values["HEIGHT"]))

    def client_rect(self, window, check=True):
        """A window's client rectangle on the screen: x, y, width, height (xwininfo's absolute
        corner; xdotool's getwindowgeometry adds the frame's offset once more under a
        reparenting window manager). With check False, None for a window that has gone."""
        result = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True,
                                text=True, env=self.env, timeout=15)
        values = {}
        for line in result.stdout.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        keys = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
        if result.returncode != 0 or not all(k in values for k in keys):
            if check:
                raise SessionError(f"xwininfo -id {window}: {result.stderr.strip()}")
            return None
        return tuple(int(values[k]) for k in keys)

    def frame_extents(self, window):
        """The window manager's frame around a window: left, right, top, bottom pixels
        (_NET_FRAME_EXTENTS), all 0 when it sets none."""
        result = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"],
                                capture_output=True, text=True, env=self.env, timeout=15)
        _, _, values = result.stdout.partition("=")
        try:
            extents = [int(v) for v in values.split(",")]
        except ValueError:
            return (0, 0, 0, 0)
        return tuple(extents) if len(extents) == 4 else (0, 0, 0, 0)

    def game_window_geometry(self):
        """What the companion measures the page in: the browser's outer size (client rectangle
        grown by the window manager's frame) and where the page's origin lies in it. The origin
        comes from the first click the page logged and the press on the display that made it,
        so browser chrome above the page is accounted for. None before any click."""
        rect = self.client_rect(self.browser_window)
        left, right, top, bottom = self.frame_extents(self.browser_window)
        page_clicks = self.page_events("click")
        presses = []
        for _, x, y in self.clicks():
            bx, by, bw, bh = rect
            if bx <= x < bx + bw and by <= y < by + bh:
                presses.append((x, y))
        if not page_clicks or not presses:
            return None
        origin = (presses[0][0] - page_clicks[0]["x"] - (rect[0] - left),
                  presses[0][1] - page_clicks[0]["y"] - (rect[1] - top))
        return {"width": rect[2] + left + right, "height": rect[3] + top + bottom,
                "origin": origin}

    def screenshot(self, name):
        if "DISPLAY" not in self.env:
            return None
        probe = self.build_dir / "tools" / "x11-probe" / "x11-probe"
        path = self.folder / name
        # Rootless XWayland has no screen to read: a nested compositor's output is a window of
        # the private Xvfb, at its top-left corner, one pixel for one.
        subprocess.run([str(probe), "screenshot", str(path)], env=self.host_env,
                       capture_output=True, timeout=30)
        return path

    def clicks_outside_browser(self):
        """Presses on the display that landed neither in the browser nor on the companion's
        own window (where the session presses its buttons as a user would)."""
        outside = 0
        for _, x, y in self.clicks():
            inside = False
            for rect in (self.browser_rect, self.companion_rect):
                if rect:
                    left, top, width, height = rect
                    inside = inside or (left <= x < left + width and top <= y < top + height)
            outside += 0 if inside else 1
        return outside

    def companion_pid(self):
        process = self.processes.get("companion")
        return process.pid if process and process.poll() is None else None

    # --- acting like a user -----------------------------------------------------------------

    def companion_status(self):
        """The companion's status line, as its --report file says while it runs (None before
        the first report)."""
        if not self.report_path.exists():
            return None
        for line in self.report_path.read_text().splitlines():
            key, _, value = line.partition("=")
            if key == "status":
                return value
        return None

    def wait_for_game_found(self, timeout_s=HAND_WAIT_S):
        """Waits until the companion has located the game area: it then monitors, thinks or
        plays. AutoPlay or Play Hint pressed before that finds no game and ends at once."""
        wait_for(lambda: self.companion_status() in GAME_FOUND_STATUSES, timeout_s,
                 "the companion to find the game")

    def companion_buttons(self):
        """Where the companion draws its buttons, as its --layout file says: name to (left,
        top, width, height) in pixels of its window, which holds the menu bar too."""
        buttons = {}
        if self.layout_path.exists():
            for line in self.layout_path.read_text().splitlines():
                name, *values = line.split()
                if name != "window" and len(values) == 4:
                    buttons[name] = tuple(int(v) for v in values)
        return buttons

    def click_companion_button(self, button):
        """A real click (XTest) in the middle of one of the companion's buttons, where the
        companion draws it, as a user would make it."""
        buttons = wait_for(lambda: button in self.companion_buttons() and self.companion_buttons(),
                           WINDOW_WAIT_S, "the companion's button layout")
        left, top, width, height = buttons[button]
        window_x, window_y, _, _ = self.client_rect(self.companion_window)
        self.xdotool("mousemove", window_x + left + width // 2, window_y + top + height // 2)
        self.xdotool("click", 1)

    def wait_for_events(self, kind, count, timeout_s=None):
        timeout_s = timeout_s or HAND_WAIT_S * max(count, 1)
        return wait_for(lambda: len(self.page_events(kind)) >= count and
                        self.page_events(kind), timeout_s, f"{count} {kind} events")

    def close_companion(self, timeout_s=15):
        process = self.processes.get("companion")
        if process is None:
            return None
        if process.poll() is None and self.companion_window:
            # The window manager's close request, as the title bar's close button sends it.
            probe = self.build_dir / "tools" / "x11-probe" / "x11-probe"
            subprocess.run([str(probe), "close", str(self.companion_window)], env=self.env,
                           capture_output=True, timeout=15)
            try:
                process.wait(timeout=timeout_s)
            except subprocess.TimeoutExpired:
                pass
        self._stop("companion")
        return process.returncode


# --- the summary -------------------------------------------------------------------------------

# The companion's hold strategies (its HoldStrategy: setting) and what the session checks each
# decision against: zindle-tool hold, or hold --best.
STRATEGIES = {"rules": 0, "best": 1}


def strategy_holds(tool, dealt, strategy="rules"):
    """`tool` is zindle-tool's path, or the command that runs it (its Windows build under
    Wine: the loader and the .exe)."""
    best = ["--best"] if strategy == "best" else []
    command = list(map(str, tool)) if isinstance(tool, (list, tuple)) else [str(tool)]
    result = subprocess.run([*command, "hold", *best, *map(hold_notation, dealt)],
                            capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise SessionError(f"zindle-tool hold {dealt}: {result.stderr.strip()}")
    positions = [int(p) for p in result.stdout.split() if p.isdigit()]
    return [i + 1 in positions for i in range(5)]


STAKE_LINES = 5  # the page's stake is bet per line x 5 lines


def tokens_before(deal):
    return deal["tokens"] + STAKE_LINES * deal["bet"]


# Landmarks as the page draws them: template top-left relative to the anchor, and size.
LANDMARKS = {
    "998": ((-3, -11), (7, 23)), "997": ((-3, -12), (6, 25)), "996": ((-3, -12), (7, 25)),
    "157": ((-7, -7), (15, 15)), "175": ((-5, -5), (11, 11)),
}
DISC = ((-234, -316), (24, 18))
# What the page logs for a click on an overlay's face and on its own button.
OVERLAY_ELEMENTS = ("overlay", "overlaybutton")


def scan_rect(phase, width, height):
    half_w, half_h = width // 2, height // 2
    return {1: (0, 0, half_w, half_h), 2: (half_w, 0, width, half_h),
            3: (0, half_h, half_w, height), 4: (half_w, half_h, width, height),
            5: (half_w - 30, 0, half_w + 30, height),
            6: (0, half_h - 30, width, half_h + 30)}[phase]


def found_by_bar_in_left_third(looks, anchor, geometry):
    """The statistics' left-third flag for a table that just came: the reader, having lost
    its lock, scans from the top-left quarter on and takes the first landmark that lies
    wholly in a phase's rectangle, a confirmed bar before the table's other landmarks. The
    flag is set when that landmark is a bar whose centre, the anchor, lies left of a third
    of the window's width."""
    if not looks or geometry is None:
        return False
    ox, oy = geometry["origin"]
    ax, ay = anchor[0] + ox, anchor[1] + oy
    marks = [LANDMARKS[looks.get("anchor", "157")]]
    if looks.get("disc", True):
        marks.append(DISC)
    bar = looks.get("anchor", "").startswith("99")
    for phase in range(1, 7):
        left, top, right, bottom = scan_rect(phase, geometry["width"], geometry["height"])
        for (dx, dy), (w, h) in marks:
            x, y = ax + dx, ay + dy
            if left <= x and x + w - 1 <= right and top <= y and y + h - 1 <= bottom:
                first = (dx, dy), (w, h)
                return bar and first == marks[0] and ax < geometry["width"] // 3
    return False


def expected_games(session, last_deal_seq, geometry):
    """Hand ends the companion's statistics count, by their rules, before deal `last_deal_seq`:
    every arrival at the table's betting phase after something else was on screen, except
    those on a table found by an anchor bar in the window's left third, which end a hand
    without counting it. The session starts the companion while the table shows its button
    screen, so the first arrival counts too. Returns the count and the uncounted arrivals."""
    arrivals = 0
    uncounted = 0
    table = (None, None)  # looks and anchor of the table on screen
    for event in session.page_events():
        if event.get("seq", 0) >= last_deal_seq:
            break
        kind = event.get("type")
        if kind == "deal":
            table = (event.get("looks"), event.get("anchor"))
        arrival = kind == "phase" and event.get("phase") == "bet"
        if kind == "screen" and event.get("screen") == "table":
            table = (event.get("looks"), event.get("anchor"))
            arrival = True
        if arrival:
            if found_by_bar_in_left_third(table[0], table[1], geometry):
                uncounted += 1
            else:
                arrivals += 1
    return arrivals, uncounted


def summarise(session, hands, deals, play_seconds, cpu_monitor_pct, cpu_play_pct, peak_mib,
              tool, strategy="rules"):
    """`hands` are the page's first N hands, `deals` its first N + 1 deals: the token change
    over N whole hands (bonus picks and prompts included) is what the table held before
    deal N + 1 less what it held before deal 1, which is what the companion's statistics
    count from their start-up baseline."""
    decisions = len(hands)
    decisions_ok = sum(1 for hand in hands
                       if strategy_holds(tool, hand["dealt"], strategy) == hand["holds"])
    clicks = session.page_events("click")
    stray = sum(1 for click in clicks if click.get("element") == "none")
    # A click on a dialog or banner over the table (its button included) is a fault: the
    # companion pressed something it never read.
    on_overlay = [click for click in clicks if click.get("element") in OVERLAY_ELEMENTS]
    overlays = sum(1 for event in session.page_events("overlay") if "shown" in event)
    outside = session.clicks_outside_browser()
    report = {}
    if session.report_path.exists():
        for line in session.report_path.read_text().splitlines():
            key, _, value = line.partition("=")
            report[key.strip()] = value.strip()
    tokens_game = tokens_before(deals[-1]) - tokens_before(deals[0])
    session.games_expected, left_third = expected_games(session, deals[-1]["seq"],
                                                        session.game_window_geometry())
    return {
        "hands": len(hands),
        "decisions": decisions,
        "decisions_ok": decisions_ok,
        "stray_clicks": stray,
        "outside_clicks": outside,
        "overlay_clicks": len(on_overlay),
        "overlay_click_ages_ms":
            ",".join(str(c.get("overlayAgeMs", "?")) for c in on_overlay) or "-",
        "overlays_shown": overlays,
        "games": int(report.get("games", -1)),
        "left_third_hands": left_third,
        "tokens_game": tokens_game,
        "tokens_companion": int(report.get("tokens", 0)),
        "hands_per_hour": int(len(hands) * 3600 / play_seconds) if play_seconds > 0 else 0,
        "cpu_monitor_pct": round(cpu_monitor_pct, 2),
        "cpu_play_pct": round(cpu_play_pct, 2),
        "peak_rss_mib": round(peak_mib, 1),
    }


# --- the companion's own calibration, driven as a player would ------------------------------

CALIBRATION_STATES = ROOT / "tests" / "fixtures" / "practice-alt" / "calibration-states.json"
CALIBRATION_TITLE = "Calibrate for the live game"
CALIBRATION_STEP_WAIT_S = 30
# The dialog's "Shows" entries, by screen and phase.
SHOWS = {"button": "Button screen", "bet": "Bet phase", "draw": "Draw phase",
         "pick": "Pick board", "prompt": "Prompt"}
RANK_TEXT = {10: "10", 11: "J", 12: "Q", 13: "K", 14: "A"}


def calibration_slides():
    """The states the page shows while the companion learns its pictures, in the order the
    dialog asks for them (button screen, bet phase, draw phase with a held card, pick board,
    prompt), then the others."""
    states = json.loads(CALIBRATION_STATES.read_text())

    def first(test):
        return next(entry for entry in states if test(entry["state"]))
    asked = [first(lambda s: s["screen"] == "button"),
             first(lambda s: s.get("phase") == "bet"),
             first(lambda s: s.get("phase") == "draw" and
                   any(c.get("held") for c in s.get("cards") or [])),
             first(lambda s: s.get("phase") == "pick"),
             first(lambda s: s.get("phase") == "prompt")]
    return asked + [entry for entry in states if entry not in asked]


def typed_card(card):
    if card.get("wild"):
        return "W"
    rank = card["rank"]
    rank = RANK_TEXT.get(rank, str(rank)) if isinstance(rank, int) else str(rank)
    return rank + card["suit"] + ("*" if card.get("held") else "")


def typed_values(state):
    """What a player types for a state the page shows: (Shows entry, tokens, bet, cards)."""
    if state["screen"] == "button":
        return SHOWS["button"], "", "", ""
    cards = " ".join(typed_card(card) for card in state.get("cards") or [])
    return SHOWS[state["phase"]], str(state["tokens"]), str(state["bet"]), cards


class CalibrationDialog:
    """The companion's calibration dialog, used through its keyboard shortcuts and one click
    on its picture, where its layout file says the picture is."""

    def __init__(self, session):
        self.session = session
        self.layout_path = pathlib.Path(str(session.layout_path) + ".calibration")
        self.screenshot_name = None
        session.click_companion_button("menu_options")
        time.sleep(0.3)  # the menu opens on the press; its shortcut needs it open
        session.xdotool("key", "l")
        self.window = wait_for(
            lambda: session.xdotool("search", "--onlyvisible", "--name", CALIBRATION_TITLE,
                                    check=False).split(),
            WINDOW_WAIT_S, "the calibration dialog")[0]
        wait_for(lambda: self.layout().get("state") == "ready", WINDOW_WAIT_S,
                 "the calibration dialog's layout")

    def layout(self):
        values = {}
        if self.layout_path.exists():
            for line in self.layout_path.read_text().splitlines():
                key, _, rest = line.partition(" ")
                values[key] = rest
        return values

    def focus(self):
        self.session.xdotool("windowactivate", "--sync", self.window, check=False)

    def type_into(self, shortcut, text):
        self.session.xdotool("key", "--clearmodifiers", shortcut)
        self.session.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        if text:
            self.session.xdotool("type", "--delay", "20", text)

    def capture(self, shows, tokens, bet, cards, corner=None):
        """Fills in the values and presses Capture; for the button screen then clicks the
        picture at `corner` (window pixels of the game). Returns the dialog's status."""
        before = int(self.layout().get("captures", "0"))
        self.focus()
        self.session.xdotool("key", "--clearmodifiers", "alt+s")
        # The entry's first word picks it (a space would open the list instead).
        self.session.xdotool("type", "--delay", "20", shows.split()[0])
        self.type_into("alt+t", tokens)
        self.type_into("alt+b", bet)
        self.type_into("alt+a", cards)
        self.session.xdotool("key", "--clearmodifiers", "alt+c")
        if corner is not None:
            wait_for(lambda: self.layout().get("state") == "corner", CALIBRATION_STEP_WAIT_S,
                     "the calibration dialog to ask for the corner")
            left, top, _, _, per_mille = (int(v) for v in self.layout()["picture"].split())
            x, y, _, _ = self.session.client_rect(self.window)
            scale = per_mille / 1000
            self.session.xdotool("mousemove", x + left + round(corner[0] * scale),
                                 y + top + round(corner[1] * scale))
            if self.screenshot_name:
                self.session.screenshot(self.screenshot_name)
            self.session.xdotool("click", 1)

        def settled():
            layout = self.layout()
            done = int(layout.get("captures", "0")) > before
            refused = layout.get("state") == "ready" and (
                "Not kept" in layout.get("status", "") or
                "not found" in layout.get("status", "") or
                "could not" in layout.get("status", "") or
                "not shown again" in layout.get("status", ""))
            return (done or refused) and layout
        layout = wait_for(settled, CALIBRATION_STEP_WAIT_S, "the calibration dialog's capture")
        if int(layout.get("captures", "0")) <= before:
            raise SessionError(f"the calibration dialog kept no capture: {layout.get('status')}")
        return layout.get("status", "")

    def save(self):
        self.focus()
        self.session.xdotool("key", "--clearmodifiers", "alt+v")
        layout = wait_for(lambda: (self.layout().get("state") == "saved" or
                                   "Nothing saved" in self.layout().get("status", "")) and
                          self.layout(), CALIBRATION_STEP_WAIT_S * 4,
                          "the calibration dialog to save")
        if layout.get("state") != "saved":
            raise SessionError(f"the calibration was not saved: {layout.get('status')}")
        return layout.get("status", "")

    def close(self):
        self.focus()
        self.session.xdotool("key", "--clearmodifiers", "Escape")
        wait_for(lambda: not self.session.xdotool("search", "--onlyvisible", "--name",
                                                  CALIBRATION_TITLE, check=False).strip(),
                 WINDOW_WAIT_S, "the calibration dialog to close")


def calibrate_in_app(session, screenshot=None):
    """Runs the companion's calibration dialog over the page's slide show of states: for
    each, the page shows it (N in the browser), the values it shows are typed into the dialog
    and Capture pressed (the button screen's corner clicked in the captured picture); then
    Save. Afterwards the page deals as usual. Returns the dialog's last status."""
    dialog = CalibrationDialog(session)
    dialog.screenshot_name = screenshot and f"{screenshot}-corner.bmp"
    left, _, top, _ = session.frame_extents(session.browser_window)
    for index, entry in enumerate(session.slides):
        if index > 0:
            session.activate_browser()
            session.xdotool("key", "--clearmodifiers", "n")
            wait_for(lambda: any(e.get("index") == index for e in session.page_events("slide")),
                     WINDOW_WAIT_S, f"the page to show state {index + 1}")
        state = entry["state"]
        shows, tokens, bet, cards = typed_values(state)
        corner = None
        if state["screen"] == "button":
            # A player's click near the box's top-left corner, a few pixels off it.
            ax, ay = state["anchor"]
            corner = (left + ax - 11 + 3, top + ay - 11 - 2)
        status = dialog.capture(shows, tokens, bet, cards, corner)
        print(f"practice: calibration: {entry['name']}: {status}", flush=True)
    if screenshot:
        session.screenshot(f"{screenshot}-captured.bmp")
    status = dialog.save()
    print(f"practice: calibration: {status}", flush=True)
    dialog.close()
    # Presses on the dialog are not the play's; the table deals after the last state.
    session.ignored_presses = len(session.clicks())
    session.activate_browser()
    session.xdotool("key", "--clearmodifiers", "n")
    wait_for(lambda: session.page_events("screen"), WINDOW_WAIT_S, "the page to deal")
    return status


def play_autoplay(session, tool, hands, monitor_seconds, strategy="rules"):
    """Lets the companion watch the table for `monitor_seconds`, then presses AutoPlay, waits
    for `hands` hands and closes the companion; returns the summary of what happened."""
    pid = session.companion_pid()
    # The player turns to the game after starting the companion; only then does the companion
    # reset a page zoom, as it sends the keys to the window in front.
    session.activate_browser()
    if session.page_zoom() not in (None, 100):
        wait_for(lambda: session.page_zoom() == 100, WINDOW_WAIT_S,
                 "the companion to reset the page's zoom to 100 %")
    # The companion finds the table again at the new zoom within a scan cycle of six ticks
    # (3 s); AutoPlay pressed before that is ignored, as the companion has no game to play.
    cpu0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(monitor_seconds)
    cpu_monitor_pct = 100 * (cpu_seconds(pid) - cpu0) / (time.monotonic() - t0)

    session.wait_for_game_found()
    session.click_companion_button(AUTOPLAY_BUTTON)
    if session.wayland == "weston":
        # The companion cannot bring the game to the front there: the player turns to it.
        session.activate_browser()
    cpu1, t1 = cpu_seconds(pid), time.monotonic()
    session.wait_for_events("hand", max(1, hands // 2))
    session.screenshot("mid-game.bmp")
    # The companion has counted hand N once it deals hand N + 1.
    deals = session.wait_for_events("deal", hands + 1)[: hands + 1]
    play_seconds = time.monotonic() - t1
    cpu_play_pct = 100 * (cpu_seconds(pid) - cpu1) / play_seconds
    peak = peak_rss_mib(pid)
    code = session.close_companion()
    if code != 0:
        print(f"practice: the companion exited with {code}", file=sys.stderr)
    played = session.page_events("hand")[:hands]
    summary = summarise(session, played, deals, play_seconds, cpu_monitor_pct, cpu_play_pct,
                        peak, tool, strategy)
    summary["exit_code"] = code
    # The zoom the page shows at the end: the companion resets any other to 100 %.
    summary["zoom_end"] = session.page_zoom()
    return summary


def run(args):
    build_dir = pathlib.Path(args.build_dir)
    tool = build_dir / "tools" / "zindle-tool" / "zindle-tool"
    folder = pathlib.Path(args.folder or tempfile.mkdtemp(prefix="zindle-practice-"))
    print(f"practice: session folder {folder}", flush=True)
    if args.windows:
        # The Windows companion under Wine, the page through the bridge (winsession.py).
        from winsession import WindowsSession
        session = WindowsSession(folder, build_dir, args.windows_build_dir,
                                 wine_prefix=args.wine_prefix, seed=args.seed,
                                 browser=args.browser, wm=args.wm, zoom=args.zoom,
                                 monitors=args.monitors, dpi=args.dpi, wayland=args.wayland)
    else:
        session = Session(folder, build_dir, seed=args.seed, browser=args.browser, wm=args.wm,
                          zoom=args.zoom, monitors=args.monitors, dpi=args.dpi,
                          wayland=args.wayland,
                          private_display=True if args.wayland else None)
    with session:
        session.art = args.art
        if args.calibration:
            session.companion_args = ("--calibration", str(pathlib.Path(args.calibration).resolve()))
        if session.earlier:
            print(f"practice: an earlier session's files were moved to {session.earlier}",
                  flush=True)
        if not session.private_display and (args.wm != "openbox" or args.monitors != 1 or
                                            args.dpi != 96):
            print("practice: --wm, --monitors and --dpi shape a private display only; this is "
                  f"{session.env['DISPLAY']}, as it is", flush=True)
        if args.calibrate:
            session.slides = calibration_slides()
        session.start(extra_settings={"GENERAL": {"HoldStrategy:": STRATEGIES[args.strategy]}})
        session.browser_rect = session.client_rect(session.browser_window)
        session.companion_rect = session.client_rect(session.companion_window)
        if args.calibrate:
            calibrate_in_app(session, screenshot="calibration")
        if not args.autoplay:
            print("practice: the table and the companion are open; close the companion to end.")
            session.processes["companion"].wait()
            return 0
        summary = play_autoplay(session, tool, args.hands, args.monitor_seconds, args.strategy)
        if args.windows:
            summary.update(session.bridge_summary())

    print(f"hands played          {summary['hands']}")
    print(f"decisions             {summary['decisions_ok']} of {summary['decisions']} "
          + ("as the best hold (zindle-tool hold --best)" if args.strategy == "best"
             else "as the hold strategy says"))
    print(f"stray clicks          {summary['stray_clicks']} (clicks that hit no element)")
    print(f"clicks outside        {summary['outside_clicks']}")
    print(f"clicks on overlays    {summary['overlay_clicks']} "
          f"({summary['overlays_shown']} overlays shown; ms each had been up: "
          f"{summary['overlay_click_ages_ms']})"
          + (f"; {summary.get('overlay_clicks_unseen')} more on overlays the bridge had not "
             f"shown yet (ms each had been up: {summary.get('overlay_click_unseen_ages_ms')})"
             if args.windows else ""))
    print(f"games                 companion {summary['games']}, by the table under the "
          f"statistics' rules {session.games_expected} "
          f"({summary['left_third_hands']} hands on a left-third bar left uncounted)")
    print(f"tokens                game {summary['tokens_game']}, "
          f"companion {summary['tokens_companion']}")
    print(f"hands per hour        {summary['hands_per_hour']}")
    print(f"CPU                   {summary['cpu_monitor_pct']} % monitoring, "
          f"{summary['cpu_play_pct']} % playing (of one core)")
    print(f"peak memory           {summary['peak_rss_mib']} MiB")
    if args.windows:
        print(f"bridge                {summary.get('bridge_frames')} frames of the page shown, "
              f"{summary.get('bridge_clicks')} presses handed to it, "
              f"{summary.get('bridge_keys_ignored')} keys not forwarded; a frame reached the "
              f"screen {summary.get('bridge_delay_ms_median')} ms after the page made it "
              f"(median; slowest {summary.get('bridge_delay_ms_max')} ms; "
              f"{summary.get('bridge_frames_unshown')} never read back from it); "
              f"clicks on overlays it had shown {summary.get('overlay_clicks')} (frame - "
              f"overlay ms: {summary.get('overlay_click_frames_ms')}), on overlays not yet "
              f"on its screen {summary.get('overlay_clicks_unseen')} (ms each had been up: "
              f"{summary.get('overlay_click_unseen_ages_ms')}; frame - overlay ms: "
              f"{summary.get('overlay_click_unseen_frames_ms')})"
              + ("" if summary.get("overlay_presses_matched", True) else
                 "; the presses did not match the page's clicks: every click on an overlay "
                 "counted"))
    print(f"screenshot            {folder / 'mid-game.bmp'}")
    print("summary " + " ".join(f"{k}={v}" for k, v in summary.items()), flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=str(ROOT / "build" / "release"))
    parser.add_argument("--autoplay", dest="autoplay", action="store_true", default=None)
    parser.add_argument("--no-autoplay", dest="autoplay", action="store_false")
    parser.add_argument("--hands", type=int, default=25)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--monitor-seconds", type=float, default=20.0)
    parser.add_argument("--folder", default=None, help="where logs and screenshots go")
    parser.add_argument("--browser", choices=BROWSERS, default="chromium")
    parser.add_argument("--wm", choices=list(WINDOW_MANAGERS), default="openbox",
                        help="window manager of the private display")
    parser.add_argument("--wayland", choices=WAYLAND_COMPOSITORS, default=None,
                        help="a Wayland compositor nested in the private display, with the "
                             "browser and the companion on its XWayland")
    parser.add_argument("--zoom", type=int, default=100,
                        help="page zoom in per cent, set before the companion starts")
    parser.add_argument("--monitors", type=int, choices=(1, 2), default=1,
                        help="2: a private display of two monitors, the browser on the second")
    parser.add_argument("--dpi", type=int, default=96,
                        help="pixels per inch of the private display (Xvfb and Xft.dpi)")
    parser.add_argument("--art", choices=("default", "alt"), default="default",
                        help="the practice table's art set (alt: other pictures and fonts)")
    parser.add_argument("--calibration", default=None,
                        help="a calibration folder the companion loads instead of the user's")
    parser.add_argument("--strategy", choices=list(STRATEGIES), default="rules",
                        help="the companion's hold strategy (best: the highest expected "
                             "return); each decision is checked against it")
    parser.add_argument("--calibrate", action="store_true",
                        help="first calibrate the companion in its own dialog: the page shows "
                             "the calibration states, their values are typed in, then it deals")
    parser.add_argument("--windows", action="store_true",
                        help="the Windows companion (zindle.exe) under Wine on a private "
                             "display, the page shown to it by the bridge (practice-bridge.exe)")
    parser.add_argument("--windows-build-dir", default=str(ROOT / "build" / "windows"))
    parser.add_argument("--wine-prefix", default=None,
                        help="the Wine prefix of --windows (default: wine-prefix-practice in "
                             "the Windows build folder); no Wine server may serve it yet")
    args = parser.parse_args()
    if args.autoplay is None:
        args.autoplay = args.windows or not os.environ.get("DISPLAY")
    if args.hands < 1:
        parser.error("--hands must be at least 1")
    if args.calibrate and args.calibration:
        parser.error("--calibrate saves a calibration of its own; leave out --calibration")
    signal.signal(signal.SIGTERM, _raise_stopped)
    signal.signal(signal.SIGHUP, _raise_stopped)
    try:
        return run(args)
    except SessionError as error:
        print(f"practice: {error}", file=sys.stderr)
        return 1
    except Stopped as stop:
        print(f"practice: {stop}; every process of the session was ended", file=sys.stderr)
        return 128 + stop.signum


if __name__ == "__main__":
    sys.exit(main())
