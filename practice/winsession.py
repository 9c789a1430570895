"""A practice session with the Windows companion under Wine (scripts/practice --windows).

Two private displays: Wine's, where the companion, the bridge window (the page as a Windows
program sees a browser, see winbridge.py) and a window manager run, and the native browser's
own, where nothing else is, so that every pixel the companion reads comes through the bridge.
Presses are recorded on Wine's side (practice-bridge.exe --record-clicks): the companion's
SendInput never reaches the X server, so the X recorder of a Linux session would see none.
The checks are a Linux session's: decisions, stray and outside clicks, clicks on overlays,
Games and Tokens against the page's own log; of the clicks on overlays only those on an
overlay the bridge had already put on its screen count (split_overlay_clicks), the others
are counted and printed apart.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import winbridge  # noqa: E402
from session import (CHROMIUM_FLAGS, COMPANION_TITLE, GAME_SIZE, OVERLAY_ELEMENTS,  # noqa: E402
                     WINDOW_WAIT_S, Session, SessionError, wait_for)

# How long the page's log may lag behind the presses the bridge handed to it.
PAGE_LOG_WAIT_S = 10


def press_frames(bridge_presses, shown_log, press_times_us):
    """For each press the bridge handed to the page, the newest frame the companion could have
    had on its screen when it pressed: the newest shown frame whose painting began before the
    recorder saw the press made (`press_times_us`, the SendInput presses in order, on the
    bridge's clock), with `margin_ms`, how long after that frame was read back from the
    screen the press came (negative: while it was being put there). A frame counts from the
    moment its painting began, before it can be on the screen: a press that might have seen
    it is never excused. Without times for every press, the newest frame the bridge had said
    it had shown when it took the press (`frame_made` of `bridge_presses`), no margin."""
    if len(press_times_us) != len(bridge_presses):
        return [dict(press, margin_ms=None) for press in bridge_presses]
    frames = []
    for press, at in zip(bridge_presses, press_times_us):
        before = [f for f in shown_log if f["painted_us"] <= at]
        newest = max(before, key=lambda f: f["frame"], default=None)
        if newest is None:
            frames.append(dict(press, frame=None, frame_made=None, margin_ms=None))
        else:
            frames.append(dict(press, frame=newest["frame"], frame_made=newest["made"],
                               margin_ms=round((at - newest["confirmed_us"]) / 1000)))
    return frames


def split_overlay_clicks(clicks, presses):
    """The page's clicks on overlays, split by what the companion could have seen. Through the
    bridge a picture reaches its screen a while after the page made it, so an overlay's age at
    a click is not how long the companion had it in view. `clicks` are the page's click
    events in order, `presses` the left presses the bridge handed to the page in the same
    order, each with `frame_made`: the time (seconds, wall clock) the page made the newest
    frame the bridge had shown on the screen before that press, None before any. A click on
    an overlay is the companion's (`overlay_clicks`) when that frame was made at or after the
    moment the page put the overlay up (the click's `overlayShownAt`, ms); otherwise the
    overlay was not yet on the bridge's screen (`overlay_clicks_unseen`). When the presses do
    not match the clicks one for one, or a click does not say when its overlay came, every
    click on an overlay is the companion's: nothing is excused on a guess.

    Each click is given as its age (ms the overlay had been up at the page) and, in the
    *_frames_ms lists, the newest shown frame's time less the overlay's ("none": no frame yet;
    "?": not known), followed by "@" and the press's `margin_ms` where known (how long after
    that frame was read back from the bridge's screen the press was made)."""
    matched = len(clicks) == len(presses)
    seen_ages, seen_frames, unseen_ages, unseen_frames = [], [], [], []
    for index, click in enumerate(clicks):
        if click.get("element") not in OVERLAY_ELEMENTS:
            continue
        age = str(click.get("overlayAgeMs", "?"))
        appeared = click.get("overlayShownAt")
        made = presses[index].get("frame_made") if matched else None
        if not matched or not isinstance(appeared, (int, float)) or isinstance(appeared, bool):
            seen_ages.append(age)
            seen_frames.append("?")
        elif made is None:
            unseen_ages.append(age)
            unseen_frames.append("none")
        else:
            lead = made * 1000 - appeared
            margin = presses[index].get("margin_ms")
            frame = f"{round(lead):+d}" + ("" if margin is None else f"@{margin:+d}")
            (seen_ages if lead >= 0 else unseen_ages).append(age)
            (seen_frames if lead >= 0 else unseen_frames).append(frame)
    return {"overlay_clicks": len(seen_ages),
            "overlay_click_ages_ms": ",".join(seen_ages) or "-",
            "overlay_click_frames_ms": ",".join(seen_frames) or "-",
            "overlay_clicks_unseen": len(unseen_ages),
            "overlay_click_unseen_ages_ms": ",".join(unseen_ages) or "-",
            "overlay_click_unseen_frames_ms": ",".join(unseen_frames) or "-",
            "overlay_presses_matched": matched}


class WindowsSession(Session):
    def __init__(self, folder, build_dir, windows_build_dir, wine_prefix=None, **kwargs):
        kwargs.setdefault("private_display", True)
        super().__init__(folder, build_dir, **kwargs)
        if not self.private_display:
            raise SessionError("a Windows session runs on private displays only")
        if self.browser != "chromium" or self.wayland or self.monitors != 1 or self.zoom != 100:
            raise SessionError("a Windows session shows Chromium's page at 100 % on one "
                               "monitor, under a window manager on X")
        self.windows_build_dir = pathlib.Path(windows_build_dir).resolve()
        self.bridge_exe = self.windows_build_dir / "tools" / "practice-bridge" / \
            "practice-bridge.exe"
        self.probe_exe = self.bridge_exe.with_name("practice-bridge-probe.exe")
        self.companion_exe = self.windows_build_dir / "app" / "win32" / "zindle.exe"
        # A prefix of the practice sessions' own, kept between them (it takes a minute to
        # make), whose server each session starts on its own display and stops.
        self.wine_prefix = pathlib.Path(
            wine_prefix or self.windows_build_dir / "wine-prefix-practice").resolve()
        self.native_env = None
        self.relay = None
        self.wine_started = False
        self.page_title = None

    # --- displays and Wine ---------------------------------------------------------------

    def start_display(self):
        super().start_display()
        # The native browser's display: nothing but the browser on it.
        read_end, write_end = os.pipe()
        self._start("native-xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                    "1280x1024x24", "-dpi", "96", "-nolisten", "tcp"],
                    pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise SessionError("Xvfb did not report a display number for the browser")
        self.native_env = dict(self.env, DISPLAY=f":{number}")
        self.env = winbridge.wine_env(self.env, self.wine_prefix)
        try:
            winbridge.start_wine(self.wine_prefix, self.env)
            self.wine_started = True
        except (OSError, subprocess.SubprocessError, winbridge.BridgeError) as error:
            raise SessionError(f"Wine could not start on {self.wine_prefix}: {error}") from None

    def wine(self, name, program, *args, **kwargs):
        return self._start(name, [winbridge.WINE_LOADER, str(program), *map(str, args)], **kwargs)

    def start_recorder(self):
        self.wine("recorder", self.bridge_exe, "--record-clicks",
                  winbridge.wine_path(self.clicks_path))
        wait_for(lambda: self.clicks_path.exists() and "ready" in self.clicks_path.read_text(),
                 WINDOW_WAIT_S * 2, "the click recorder under Wine")

    # --- the page and its bridge ---------------------------------------------------------

    def start_browser(self):
        url = f"http://127.0.0.1:{self.port}/"
        query = []
        if self.seed is not None:
            query.append(f"seed={self.seed}")
        if getattr(self, "art", "default") != "default":
            query.append(f"art={self.art}")
        query.extend(getattr(self, "extra_query", ()))
        if query:
            url += "?" + "&".join(query)
        profile = tempfile.mkdtemp(prefix="zindle-chromium-", dir=self.folder)
        self._start("browser", ["chromium", *CHROMIUM_FLAGS, f"--user-data-dir={profile}",
                                "--remote-debugging-address=127.0.0.1",
                                "--remote-debugging-port=0",
                                f"--window-size={GAME_SIZE[0]},{GAME_SIZE[1]}",
                                "--window-position=0,0", f"--app={url}"], env=self.native_env)
        wait_for(lambda: self.page_events("start"),
                 WINDOW_WAIT_S * 2, "the practice page")
        try:
            page_url = winbridge.devtools_page_url(profile)
            self.relay = winbridge.Relay(page_url, self.folder / "bridge-relay.log")
            # The window is titled as Chromium titles an app window: the page's title.
            self.page_title = self.relay.evaluate("document.title") or "Runevault"
            bridge = self.wine("bridge", self.bridge_exe, self.relay.port, self.relay.token,
                               self.page_title, *self.browser_origin)
            self.relay.accept_bridge(bridge)
        except winbridge.BridgeError as error:
            raise SessionError(str(error)) from None
        self.browser_window = wait_for(
            lambda: self.xdotool("search", "--onlyvisible", "--name",
                                 f"^{self.page_title}$", check=False).split(),
            WINDOW_WAIT_S * 2, "the bridge window")[-1]
        width, height = wait_for(lambda: self.relay.frame_size, WINDOW_WAIT_S, "a page frame")
        wait_for(lambda: (self.client_rect(self.browser_window)[2:] == (width, height)),
                 WINDOW_WAIT_S, "the bridge window at the page's size")

    # --- the companion -------------------------------------------------------------------

    def start_companion(self, extra_settings=None, extra_args=()):
        if not self.companion_exe.exists():
            raise SessionError(f"no {self.companion_exe}: build the windows preset")
        home = self.folder / "companion"
        home.mkdir(exist_ok=True)
        binary = home / "zindle.exe"
        shutil.copy2(self.companion_exe, binary)
        # The help library it loads at start, beside it as in an unpacked portable copy.
        shutil.copy2(self.companion_exe.parent / "zindlehelp.dll", home / "zindlehelp.dll")
        self.write_companion_settings(home, extra_settings)
        extra_args = (*extra_args, *getattr(self, "companion_args", ()))
        self.wine("companion", binary, "--report", winbridge.wine_path(self.report_path),
                  "--layout", winbridge.wine_path(self.layout_path), *extra_args, cwd=home)
        self.companion_window = wait_for(
            lambda: self.xdotool("search", "--onlyvisible", "--name", COMPANION_TITLE,
                                 check=False).split(),
            WINDOW_WAIT_S * 2, "the companion's window")[0]
        beside = GAME_SIZE[0] + 16
        self.move_window(self.companion_window, beside, 0)
        wait_for(lambda: abs(self.client_rect(self.companion_window)[0] - beside) <= 16,
                 WINDOW_WAIT_S, "the companion's window beside the game")
        wait_for(lambda: self.companion_buttons(), WINDOW_WAIT_S, "the companion's button layout")

    def close_companion(self, timeout_s=15):
        """The close command, as the companion's title bar sends it, through Wine."""
        process = self.processes.get("companion")
        if process is None:
            return None
        if process.poll() is None:
            subprocess.run([winbridge.WINE_LOADER, str(self.probe_exe), "close", COMPANION_TITLE],
                           env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=60)
            try:
                process.wait(timeout=timeout_s)
            except subprocess.TimeoutExpired:
                pass
        self._stop("companion")
        return process.returncode

    def screenshot(self, name):
        # With the Linux build's display probe only (a test of the bridge alone has none).
        if not (self.build_dir / "tools" / "x11-probe" / "x11-probe").exists():
            return None
        return super().screenshot(name)

    def close(self):
        try:
            if self.relay is not None:
                self.relay.close()
                self.relay = None
            for name in ("companion", "bridge", "recorder", "browser", "native-xvfb"):
                self._stop(name)
        finally:
            super().close()
            if self.wine_started:
                winbridge.stop_wine(self.env)
                self.wine_started = False

    def bridge_summary(self):
        """What the bridge relayed, and the clicks on overlays split by whether the bridge had
        shown them (split_overlay_clicks): its `overlay_clicks` replaces the page-only count of
        summarise, as a Windows session's check."""
        relay = self.relay
        if relay is None:
            return {}
        presses = list(relay.presses)
        try:
            wait_for(lambda: len(self.page_events("click")) >= len(presses), PAGE_LOG_WAIT_S,
                     "the page to log every press the bridge handed to it")
        except SessionError:
            pass  # the split counts every click on an overlay as the companion's
        made_at = []
        if self.clicks_path.exists():
            for line in self.clicks_path.read_text().splitlines():
                parts = line.split()
                if len(parts) == 6 and parts[0] == "press" and parts[1] == "1" and \
                        parts[4] == "sent" and parts[5].isdigit():
                    made_at.append(int(parts[5]))
        presses = press_frames(presses, list(relay.shown_log), made_at)
        summary = split_overlay_clicks(self.page_events("click"), presses)
        delays = sorted(relay.delays_ms)
        summary.update({
            "bridge_frames": relay.frames, "bridge_clicks": relay.clicks,
            "bridge_keys_ignored": relay.keys_ignored,
            # From the page's frame to the bridge's screen: median and slowest.
            "bridge_delay_ms_median": delays[len(delays) // 2] if delays else "-",
            "bridge_delay_ms_max": delays[-1] if delays else "-",
            # Frames never read back from the screen in time, and those read back at a
            # second try or later.
            "bridge_frames_unshown": relay.frames_unshown,
            "bridge_frames_shown_late": relay.shown_retries})
        return summary

