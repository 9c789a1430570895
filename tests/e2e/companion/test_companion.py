#!/usr/bin/env python3
"""The companion plays the practice table in Chromium on a private Xvfb with openbox; every
click is checked against the page's own log and a recorder of all clicks on the display.

usage: test_companion.py BUILD_DIR [--load] [--part K/N] [SCENARIO ...]

--load runs the scenarios with a CPU load generator beside them (stress-ng: one busy worker
per core), as a player's busy machine would be. --part K/N runs every Nth scenario from the
Kth on: the test suite runs the parts side by side.

Each scenario runs in a session of its own (own X server, browser, server and companion) and
leaves nothing running. Logs and screenshots of every session stay under BUILD_DIR/e2e-runs/.
Exits 77 (skipped) when Chromium or Xvfb is missing.
"""
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import time
import traceback

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "practice"))
sys.path.insert(0, str(ROOT / "practice" / "pylib"))

import pixels  # noqa: E402
import session as practice  # noqa: E402

# Seed 7 brings, within 12 hands: the button screen at start and after hand 8, wild cards
# (hand 3), a pick phase and its prompt (hand 6), and both card styles.
SEED = 7
HANDS = 12


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def report_of(session):
    values = {}
    if session.report_path.exists():
        for line in session.report_path.read_text().splitlines():
            key, _, value = line.partition("=")
            values[key] = value
    return values


def fresh_run_folder(build_dir, name):
    folder = build_dir / "e2e-runs" / name
    shutil.rmtree(folder, ignore_errors=True)
    return folder


def open_session(build_dir, name, **settings):
    folder = fresh_run_folder(build_dir, name)
    session = practice.Session(folder, build_dir, seed=SEED, private_display=True,
                               always_hint=settings.pop("always_hint", True))
    session.start(extra_settings=settings or None)
    try:
        session.browser_rect = session.window_rect(session.browser_window)
        session.companion_rect = session.window_rect(session.companion_window)
    except BaseException:
        session.close()
        raise
    return session


def clicks_by_element(session):
    return [click.get("element") for click in session.page_events("click")]


# --- click safety: every press on the display is accounted for ------------------------------------

def press_companion(session, button):
    """A user's click on one of the companion's buttons; counted as one of the test's presses."""
    session.click_companion_button(button)
    session.own_presses = getattr(session, "own_presses", 0) + 1


def refusals(session):
    report = report_of(session)
    return report.get("refused_clicks", "?"), report.get("refused_reasons", "")


def check_every_press(session, sentinels=()):
    """Every press on the display is either one of the test's own or a click that the page
    logged on one of its elements: none landed on another window, on the browser's frame or
    beside every element. The recorder runs asynchronously, so its count is given a moment to
    catch up (bounded)."""
    own = getattr(session, "own_presses", 0)

    def settled():
        return len(session.clicks()) - own == len(session.page_events("click"))

    try:
        practice.wait_for(settled, 5, "the press count")
    except Exception:
        pass
    presses = len(session.clicks())
    page_clicks = session.page_events("click")
    check(presses - own == len(page_clicks),
          f"{presses} presses on the display, {own} by the test, but {len(page_clicks)} "
          "clicks on the page: a press landed outside the game")
    stray = [c for c in page_clicks if c.get("element") == "none"]
    check(not stray, f"{len(stray)} clicks hit no element: {stray[:3]}")
    covered = [c for c in page_clicks if c.get("element") in practice.OVERLAY_ELEMENTS]
    check(not covered, f"{len(covered)} clicks landed on an overlay: {covered[:3]}")
    for sentinel in sentinels:
        hits = [line for line in sentinel.read_text().splitlines() if line.startswith("press")]
        check(not hits, f"{len(hits)} presses landed on {sentinel.name}: {hits[:3]}")


def start_sentinel(session, name, kind, x, y, width, height):
    """A window of another program (kind "window") or an override-redirect popup (kind
    "popup") that records every press it receives."""
    log = session.folder / f"{name}.txt"
    probe = session.build_dir / "tools" / "x11-probe" / "x11-probe"
    session._start(name, [str(probe), kind, str(x), str(y), str(width), str(height), str(log)])
    practice.wait_for(lambda: log.exists() and "ready" in log.read_text(), 15, name)
    return log


def table_anchor(session):
    """The table's anchor in page pixels, from the page's own log."""
    for event in reversed(session.page_events("screen")):
        if event.get("screen") == "table" and event.get("anchor"):
            return event["anchor"]
    raise Failure("the page never showed its table")


def page_to_screen(session, point):
    x, y, _, _ = session.window_rect(session.browser_window)
    return x + point[0], y + point[1]


def finish(session):
    check(session.close_companion() == 0, "the companion did not exit with 0")
    count, reasons = refusals(session)
    print(f"  refused_clicks={count} reasons={reasons or '-'}")


# --- (a) AutoPlay for 12 hands ----------------------------------------------------------------

def scenario_autoplay(build_dir):
    tool = build_dir / "tools" / "zindle-tool" / "zindle-tool"
    with open_session(build_dir, "autoplay") as session:
        session.wait_for_game_found()
        press_companion(session, practice.AUTOPLAY_BUTTON)
        start = time.monotonic()
        deals = session.wait_for_events("deal", HANDS + 1)[: HANDS + 1]
        play_seconds = time.monotonic() - start
        pid = session.companion_pid()
        peak = practice.peak_rss_mib(pid)
        check(session.close_companion() == 0, "the companion did not exit with 0")
        hands = session.page_events("hand")[:HANDS]
        summary = practice.summarise(session, hands, deals, play_seconds, 0.0, 0.0, peak, tool)
        print("  " + " ".join(f"{k}={v}" for k, v in summary.items()))

        events = session.page_events()
        check(any(e.get("type") == "phase" and e.get("phase") == "pick" for e in events),
              "the seed brought no pick phase")
        check(any(e.get("type") == "phase" and e.get("phase") == "prompt" for e in events),
              "the seed brought no prompt")
        check(sum(1 for e in events if e.get("type") == "screen" and
                  e.get("screen") == "button") >= 2, "no button screen after the start")
        check(any("W" in deal["cards"] for deal in deals), "no wild card was dealt")
        styles = {deal["looks"].get("held") for deal in deals}
        check(len(styles) == 2, f"only held-marker looks {styles} were dealt")

        check(summary["decisions_ok"] == summary["decisions"] == HANDS,
              f"{summary['decisions_ok']} of {summary['decisions']} decisions followed the "
              "strategy")
        check(summary["stray_clicks"] == 0, f"{summary['stray_clicks']} stray clicks")
        check(summary["outside_clicks"] == 0, f"{summary['outside_clicks']} clicks outside")
        check(summary["overlay_clicks"] == 0,
              f"{summary['overlay_clicks']} clicks on an overlay "
              f"({summary['overlays_shown']} shown)")
        check(summary["games"] == session.games_expected,
              f"Games {summary['games']}, the table's count {session.games_expected}")
        check(summary["tokens_companion"] == summary["tokens_game"],
              f"Tokens {summary['tokens_companion']}, the table's change "
              f"{summary['tokens_game']}")
        count, reasons = refusals(session)
        print(f"  refused_clicks={count} reasons={reasons or '-'}")
        check_every_press(session)


# --- (b) Show Hint with "Always hint" off -----------------------------------------------------

def red_mark_pixels(before, after, rect):
    """Pixels inside rect (x, y, w, h) that turned pure red between two screenshots."""
    x0, y0, width, height = rect
    found = []
    for y in range(y0, y0 + height):
        old_row, new_row = before.rows[y], after.rows[y]
        for x in range(x0, x0 + width):
            r, g, b = new_row[3 * x], new_row[3 * x + 1], new_row[3 * x + 2]
            if r >= 200 and g < 80 and b < 80 and old_row[3 * x:3 * x + 3] != new_row[3 * x:3 * x + 3]:
                found.append((x, y))
    return found


def scenario_show_hint(build_dir):
    tool = build_dir / "tools" / "zindle-tool" / "zindle-tool"
    with open_session(build_dir, "show-hint", always_hint=False) as session:
        # Play one hand into the draw phase by hand: CONTINUE, then Bet Max deals.
        session.wait_for_game_found()
        session.click_companion_button(practice.PLAY_HINT_BUTTON)
        practice.wait_for(lambda: session.page_events("screen")[-1]["screen"] == "table", 15,
                          "the table")
        time.sleep(2)
        # Play Hint plays only into a game in front; on a busy machine the window manager may
        # not have raised it by the first step, and Play Hint then ends without a click. Here it
        # only sets the scene, so it is pressed again (bounded) until the deal comes.
        deal = None
        for _ in range(3):
            session.click_companion_button(practice.PLAY_HINT_BUTTON)
            try:
                deal = session.wait_for_events("deal", 1, 15)[0]
                break
            except Exception:
                continue
        check(deal is not None, "Play Hint never dealt")
        time.sleep(2)
        before = pixels.read_bmp(session.screenshot("before-hint.bmp"))
        # With "Always hint" off the mark shows once, until the next monitor tick repaints the
        # display (at most 500 ms): look at the screen in quick succession. A busy machine may
        # take the screenshots too slowly to see it, so Show Hint is pressed again (bounded).
        cx, cy, cw, ch = session.companion_rect
        marks = []
        for press in range(4):
            session.click_companion_button(practice.SHOW_HINT_BUTTON)
            for attempt in range(12):
                shot = session.screenshot(f"after-hint-{press}-{attempt}.bmp")
                marks = red_mark_pixels(before, pixels.read_bmp(shot), (cx, cy, cw, min(ch, 240)))
                if marks:
                    break
            if marks:
                break
        check(marks, "no hint mark appeared")
        strategy = practice.strategy_holds(tool, deal["cards"])
        result = subprocess.run([str(tool), "hold", *map(practice.hold_notation, deal["cards"])],
                                capture_output=True, text=True, timeout=30)
        first = result.stdout.split()[0]
        # Where the strategy's first click falls on the thumbnail: the snapshot of the table
        # (anchor - 180 .. anchor + 258 wide) is drawn 210 pixels wide from the display's left.
        mark_x = sum(x for x, _ in marks) / len(marks)
        left_of_display = cx + 7
        if first == "draw":
            target_x = 214 + 180  # the Deal/Draw point
        else:
            target_x = -178 + 72 * (int(first) - 1) + 5 + 180
        expected = left_of_display + 210 / 439 * target_x + 1
        print(f"  strategy {first} {strategy}, mark at x={mark_x:.1f}, expected {expected:.1f}")
        check(abs(mark_x - expected) <= 12, f"the mark is at x={mark_x:.1f}, the strategy's "
              f"choice {first} is at {expected:.1f}")
        check(not any(e.get("element") not in ("dialog", "betmax") for e in
                      session.page_events("click")), "Show Hint clicked something")


# --- (c) Play Hint performs exactly one action ------------------------------------------------

def scenario_play_hint(build_dir):
    with open_session(build_dir, "play-hint") as session:
        session.wait_for_game_found()
        # Play Hint plays only into a game the companion has found and has in front; on a busy
        # machine that may come after the first press, which then ends without a click. So it
        # is pressed again (bounded) until its one click arrives; then nothing more may follow.
        for _ in range(3):
            session.click_companion_button(practice.PLAY_HINT_BUTTON)
            try:
                practice.wait_for(lambda: clicks_by_element(session), 15, "Play Hint's click")
                break
            except Exception:
                continue
        time.sleep(3)
        check(clicks_by_element(session) == ["dialog"],
              f"Play Hint clicked {clicks_by_element(session)}")
        session.close_companion()
        check(report_of(session).get("autoplay") == "0", "AutoPlay still on after Play Hint")


# --- (d) holding the mouse button stops AutoPlay ----------------------------------------------

def hold_button(session, x, y, attempts=5, button=1):
    """Presses `button` at (x, y) and keeps it down. The test's presses and the companion's
    clicks share the server's one XTEST pointer: a press that arrives while a click of the
    companion holds the button is dropped by the server (a real mouse is a device of its
    own). A click of the companion that is under way also puts the pointer back where it found
    it, which may undo the test's move just before its press. So the press is checked in the
    recorder and made again until it is there; every press the test made counts as its own."""
    for _ in range(attempts):
        before_all = len(session.clicks())
        before = session.clicks().count((button, x, y))
        session.xdotool("mousedown", button)
        time.sleep(0.3)
        if len(session.clicks()) > before_all:
            session.own_presses = getattr(session, "own_presses", 0) + 1
        if session.clicks().count((button, x, y)) > before:
            return
        session.xdotool("mouseup", button)
        session.xdotool("mousemove", x, y)
    raise Failure(f"no press of button {button} at {x},{y} reached the server in {attempts} "
                  "attempts")


def scenario_mouse_hold(build_dir):
    with open_session(build_dir, "mouse-hold") as session:
        session.wait_for_game_found()
        press_companion(session, practice.AUTOPLAY_BUTTON)
        # As long as the other AutoPlay starts allow: on a busy machine the button screen,
        # the bet and the first deal took more than 30 s once.
        session.wait_for_events("deal", 1, 90)
        # Hold the button on the empty desktop below the companion, away from the game.
        session.xdotool("mousemove", 1150, 800)
        hold_button(session, 1150, 800)
        time.sleep(4.5)
        session.xdotool("mouseup", 1)
        clicks = len(session.page_events("click"))
        time.sleep(3)
        check(len(session.page_events("click")) == clicks, "play went on after the hold")
        finish(session)
        check(report_of(session).get("autoplay") == "0", "AutoPlay still on after the hold")
        check_every_press(session)


# --- (e) closing the browser mid-game ---------------------------------------------------------

def scenario_browser_closed(build_dir):
    with open_session(build_dir, "browser-closed") as session:
        session.wait_for_game_found()
        session.click_companion_button(practice.AUTOPLAY_BUTTON)
        session.wait_for_events("hand", 1, 60)
        session._stop("browser")
        presses = len(session.clicks())
        time.sleep(4)
        check(len(session.clicks()) == presses, "presses went on after the browser closed")
        session.close_companion()
        report = report_of(session)
        check(report.get("autoplay") == "0", "AutoPlay still on without a game")
        check(report.get("status") == "Game Not Found", f"status line {report.get('status')!r}")
        check(session.clicks_outside_browser() == 0, "a click landed outside the browser")


# --- (f) moving and resizing the browser --------------------------------------------------------

def start_autoplay(build_dir, name, **settings):
    session = open_session(build_dir, name, **settings)
    # Not yet inside the caller's `with`: a failure here must end the session itself, or its
    # X server, browser and server outlive the test.
    try:
        session.wait_for_game_found()
        press_companion(session, practice.AUTOPLAY_BUTTON)
        session.wait_for_events("hand", 1, 90)
    except BaseException:
        session.screenshot("failure.bmp")
        session.close()
        raise
    return session


def play_on(session, more=1, timeout_s=90):
    hands = len(session.page_events("hand"))
    session.wait_for_events("hand", hands + more, timeout_s * more)


def scenario_move_resize(build_dir):
    with start_autoplay(build_dir, "move-resize") as session:
        session.xdotool("windowmove", session.browser_window, 0, 120)
        play_on(session)
        session.xdotool("windowsize", session.browser_window, 1010, 760)
        play_on(session, 2)
        finish(session)
        check_every_press(session)


def scenario_move_during_clicks(build_dir):
    """The browser jumps about while the companion is holding cards and drawing."""
    with start_autoplay(build_dir, "move-during-clicks") as session:
        places = [(0, 0), (40, 90), (10, 30)]
        for hand in range(3):
            deals = len(session.page_events("deal"))
            session.wait_for_events("deal", deals + 1, 90)
            for step in range(6):
                x, y = places[(hand + step) % len(places)]
                session.xdotool("windowmove", session.browser_window, x, y)
                time.sleep(0.15)
        play_on(session)
        finish(session)
        check_every_press(session)


# --- (g) another window over the browser --------------------------------------------------------

def scenario_covered(build_dir):
    with start_autoplay(build_dir, "covered") as session:
        cover = start_sentinel(session, "cover", "window", 60, 60, 900, 650)
        # The companion waits three seconds for the game to come back, then brings it to front
        # itself and plays on.
        play_on(session)
        session._stop("cover")
        finish(session)
        check_every_press(session, [cover])


def scenario_popup(build_dir):
    """A notification-like popup (override-redirect) over part of the Deal/Draw button, four
    times: nothing is pressed on it, and play goes on each time it is gone."""
    with start_autoplay(build_dir, "popup") as session:
        sentinels = []
        for round_ in range(4):
            ax, ay = table_anchor(session)
            # From the button's centre rightwards and over its whole height.
            x, y = page_to_screen(session, (ax + 204, ay - 15))
            sentinels.append(start_sentinel(session, f"popup{round_}", "popup", x, y, 90, 75))
            time.sleep(3)
            session._stop(f"popup{round_}")
            play_on(session)
        finish(session)
        check_every_press(session, sentinels)


def scenario_companion_over_game(build_dir):
    """The user drags the companion over the Deal/Draw button: it moves itself off every click
    target of the game, so the game, not the companion, gets the clicks."""
    with start_autoplay(build_dir, "companion-over-game") as session:
        ax, ay = table_anchor(session)
        x, y = page_to_screen(session, (ax + 150, ay - 60))
        session.xdotool("windowmove", session.companion_window, x, y)
        play_on(session, 2)
        cx, cy, cw, ch = session.window_rect(session.companion_window)
        dx, dy = page_to_screen(session, (ax + 214, ay + 21))
        check(not (cx <= dx < cx + cw and cy <= dy < cy + ch),
              f"the companion at {cx},{cy} {cw}x{ch} still covers the Deal/Draw button")
        finish(session)
        check_every_press(session)


def scenario_other_buttons_held(build_dir):
    """The middle or right button held anywhere: nothing is clicked while it is down; the
    stop rule of a long hold is the primary button's, so play goes on after the release."""
    with start_autoplay(build_dir, "other-buttons-held") as session:
        for button in (2, 3):
            session.xdotool("mousemove", 1150, 800)
            hold_button(session, 1150, 800, button=button)
            clicks = len(session.page_events("click"))
            time.sleep(4)
            held_clicks = len(session.page_events("click")) - clicks
            session.xdotool("mouseup", button)
            check(held_clicks == 0, f"{held_clicks} clicks while button {button} was held")
            play_on(session)
        finish(session)
        check(report_of(session).get("autoplay") == "1", "AutoPlay stopped")
        check_every_press(session)


def scenario_browser_minimised(build_dir):
    """Minimised mid-hand: no click goes anywhere, AutoPlay ends as without a game, and it
    plays on once the browser is back and AutoPlay is pressed again."""
    with start_autoplay(build_dir, "browser-minimised") as session:
        session.xdotool("windowminimize", session.browser_window)
        # AutoPlay ends as it would without a game; the press below would otherwise stop it
        # instead of starting it again, as on a loaded machine that had not noticed yet.
        practice.wait_for(lambda: report_of(session).get("autoplay") == "0", 60,
                          "AutoPlay to end while the browser is minimised")
        clicks = len(session.page_events("click"))
        time.sleep(2)
        check(len(session.page_events("click")) == clicks, "clicks went on while minimised")
        session.xdotool("windowactivate", session.browser_window)
        session.wait_for_game_found()
        press_companion(session, practice.AUTOPLAY_BUTTON)
        play_on(session)
        finish(session)
        check_every_press(session)


# --- start-up never waits for the news ticker ---------------------------------------------------

class SilentTickerServer:
    """A ticker server on loopback that accepts connections and never answers."""

    def __enter__(self):
        import socket
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(8)
        self.url = f"http://127.0.0.1:{self.socket.getsockname()[1]}/tickertext/ticker.txt"
        return self

    def __exit__(self, *exc):
        self.socket.close()
        return False

    def connections(self):
        """Connections waiting so far; every one is taken and closed."""
        self.socket.settimeout(0.2)
        count = 0
        while True:
            try:
                connection, _ = self.socket.accept()
            except (TimeoutError, OSError):
                return count
            connection.close()
            count += 1


def scenario_hanging_ticker(build_dir):
    folder = fresh_run_folder(build_dir, "hanging-ticker")
    with SilentTickerServer() as server, \
            practice.Session(folder, build_dir, private_display=True) as session:
        session.start_display()
        started = time.monotonic()
        session.start_companion(extra_args=("--ticker-url", server.url))
        time.sleep(max(0.0, 1.5 - (time.monotonic() - started)))
        closing = time.monotonic()
        check(session.close_companion() == 0, "the companion did not exit with 0")
        check(time.monotonic() - closing < 5, "closing waited for the ticker")
        report = report_of(session)
        check(report.get("status") == "Game Not Found",
              f"status line {report.get('status')!r} 1.5 s after start")
        check(server.connections() > 0, "the companion never asked for the ticker")


# --- Control held at start-up keeps the news ticker off ------------------------------------------

def scenario_control_skips_ticker(build_dir):
    folder = fresh_run_folder(build_dir, "control-skips-ticker")
    with SilentTickerServer() as server, \
            practice.Session(folder, build_dir, private_display=True) as session:
        session.start_display()
        session.xdotool("keydown", "ctrl")
        try:
            session.start_companion(extra_args=("--ticker-url", server.url))
            time.sleep(1.0)
        finally:
            session.xdotool("keyup", "ctrl")
        # Released now: a ticker that waited for the key to come up would connect here.
        time.sleep(1.5)
        check(session.close_companion() == 0, "the companion did not exit with 0")
        check(server.connections() == 0,
              "the companion asked for the ticker while Control was held at start")


# --- minimising into a real notification area ---------------------------------------------------

def visible_windows(session, *query):
    return session.xdotool("search", "--onlyvisible", *query, check=False).split()


def tray_icons(session):
    """The companion's visible windows of tray-icon size (its other windows are far larger)."""
    icons = []
    for window in visible_windows(session, "--class", "runevault-zindle"):
        rect = session.window_rect(window, check=False)
        if rect is not None and rect[2] <= 64 and rect[3] <= 64:
            icons.append(window)
    return icons


def scenario_tray(build_dir):
    folder = fresh_run_folder(build_dir, "tray")
    with practice.Session(folder, build_dir, private_display=True) as session:
        session.start_display()
        session.start_tray()
        session.start_companion(extra_settings={"GENERAL": {"MinimizeToTray:": 1}})
        main_window = session.companion_window

        def window_shown():
            return main_window in visible_windows(session, "--class", "runevault-zindle")

        check(tray_icons(session) == [], "a tray icon showed before the window was minimised")

        def minimise_to_tray():
            session.xdotool("windowminimize", main_window)
            icons = practice.wait_for(lambda: tray_icons(session), 5, "the tray icon")
            practice.wait_for(lambda: not window_shown(), 5, "the window to leave the screen")
            return icons[0]

        # A double click on the icon brings the window back and takes the icon away.
        icon = minimise_to_tray()
        session.screenshot("tray-icon.bmp")
        session.xdotool("mousemove", "--window", icon, 4, 4)
        session.xdotool("click", "--repeat", 2, "--delay", 80, 1)
        practice.wait_for(window_shown, 5, "the window restored from the tray")
        practice.wait_for(lambda: tray_icons(session) == [], 5, "the tray icon to go")

        # Exit, the last item of the icon's menu, ends the program as the close button does.
        icon = minimise_to_tray()
        session.xdotool("mousemove", "--window", icon, 4, 4)
        session.xdotool("click", 3)
        time.sleep(0.5)
        session.screenshot("tray-menu.bmp")
        session.xdotool("key", "Up", "Return")
        companion = session.processes["companion"]
        try:
            code = companion.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("Exit in the tray menu did not end the companion")
        check(code == 0, f"the companion ended with {code} after Exit in the tray menu")
        check(report_of(session).get("status") is not None, "no report written at Exit")


# --- one companion per display: a second start shows the first and leaves -------------------

def scenario_single_instance(build_dir):
    """A second start on the same display exits 0 at once with one line, and the first
    companion's window becomes the active one. Then a run whose --report file cannot be
    written says so and ends with a non-zero status."""
    folder = fresh_run_folder(build_dir, "single-instance")
    with practice.Session(folder, build_dir, private_display=True) as session:
        runtime = folder / "runtime"
        runtime.mkdir(mode=0o700, parents=True)
        session.env["XDG_RUNTIME_DIR"] = str(runtime)
        session.env["XDG_CACHE_HOME"] = str(folder / "cache")
        session.start_display()
        session.start_companion()
        first = int(session.companion_window)
        binary = session.folder / "companion" / "zindle"

        def active_window():
            return int(session.xdotool("getactivewindow", check=False) or 0)

        # Another window takes the focus, as the browser would while the user plays.
        cover_log = folder / "cover.txt"
        probe = build_dir / "tools" / "x11-probe" / "x11-probe"
        session._start("cover", [str(probe), "window", "40", "40", "300", "200", str(cover_log)])
        practice.wait_for(lambda: cover_log.exists() and "ready" in cover_log.read_text(), 15,
                          "the other window")
        practice.wait_for(lambda: active_window() not in (0, first), 10,
                          "another window to be active")

        started = time.monotonic()
        second = subprocess.run([str(binary)], cwd=binary.parent, env=session.env,
                                capture_output=True, text=True, timeout=30)
        print(f"  the second start took {time.monotonic() - started:.2f} s: "
              f"{second.stdout.strip()!r}")
        check(second.returncode == 0, f"the second start ended with {second.returncode}")
        lines = (second.stdout + second.stderr).splitlines()
        check(len(lines) == 1 and "already running" in lines[0],
              f"the second start said {lines!r}")
        practice.wait_for(lambda: active_window() == first, 10,
                          "the first companion's window to become active")
        check(session.companion_pid() is not None, "the first companion ended")
        check(session.close_companion() == 0, "the first companion did not exit with 0")

        # With the first one gone, a start runs again; its report cannot be written.
        unwritable = folder / "no-such-folder" / "report.txt"
        session._start("companion", [str(binary), "--report", str(unwritable)],
                       cwd=binary.parent)
        session.companion_window = practice.wait_for(
            lambda: session.xdotool("search", "--onlyvisible", "--name",
                                    practice.COMPANION_TITLE, check=False).split(),
            30, "the companion's window after the first ended")[0]
        code = session.close_companion()
        log = (folder / "companion.log").read_text()
        check(code not in (0, None), f"a report that could not be written ended with {code}")
        check("cannot write the report" in log and str(unwritable) in log,
              f"no message about the report: {log!r}")
        check(not unwritable.parent.exists(), "the report's folder was created")


SCENARIOS = {
    "autoplay": scenario_autoplay,
    "show-hint": scenario_show_hint,
    "play-hint": scenario_play_hint,
    "mouse-hold": scenario_mouse_hold,
    "browser-closed": scenario_browser_closed,
    "move-resize": scenario_move_resize,
    "move-during-clicks": scenario_move_during_clicks,
    "covered": scenario_covered,
    "popup": scenario_popup,
    "companion-over-game": scenario_companion_over_game,
    "other-buttons-held": scenario_other_buttons_held,
    "browser-minimised": scenario_browser_minimised,
    "hanging-ticker": scenario_hanging_ticker,
    "control-skips-ticker": scenario_control_skips_ticker,
    "tray": scenario_tray,
    "single-instance": scenario_single_instance,
}


# The scenarios that click while something else happens on the desktop: the ones run again
# beside a CPU load.
CLICK_SAFETY = ["autoplay", "mouse-hold", "browser-closed", "move-resize", "move-during-clicks",
                "covered", "popup", "companion-over-game", "other-buttons-held",
                "browser-minimised"]


class CpuLoad:
    """One busy worker per core beside the scenarios, in a process group of its own."""

    def __enter__(self):
        self.process = subprocess.Popen(["stress-ng", "--cpu", str(os.cpu_count() or 2),
                                         "--timeout", "3h", "--quiet"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        return self

    def __exit__(self, *exc):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.process.wait(timeout=30)
        return False


def main():
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    args, part = practice.split_part_option(sys.argv[2:])
    load = "--load" in args
    names = [a for a in args if a != "--load"] or (CLICK_SAFETY if load else list(SCENARIOS))
    names = practice.select_part(names, part)
    needed = ["chromium", "Xvfb", "openbox", "xdotool", "trayer"] + (["stress-ng"] if load else [])
    for tool in needed:
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    if load:
        with CpuLoad():
            return run_scenarios(build_dir, names, "under load ")
    return run_scenarios(build_dir, names, "")


SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "WARNING: ThreadSanitizer")


def check_no_sanitizer_report(folder):
    """A sanitized build reports into the logs of the processes it ran in; in a normal build
    these lines never appear."""
    for log in sorted(folder.glob("*.log")):
        text = log.read_text(errors="replace")
        for mark in SANITIZER_MARKS:
            if mark in text:
                start = text.index(mark)
                raise Failure(f"{log.name} holds a sanitizer report:\n{text[start:start + 2000]}")


def run_scenarios(build_dir, names, label):
    failed = []
    for name in names:
        print(f"=== {label}{name}", flush=True)
        started = time.monotonic()
        try:
            SCENARIOS[name](build_dir)
            check_no_sanitizer_report(build_dir / "e2e-runs" / name)
            print(f"    passed in {time.monotonic() - started:.0f} s", flush=True)
        except Exception as error:  # every scenario runs; the first failure does not hide others
            traceback.print_exc()
            print(f"    FAILED: {error}", flush=True)
            failed.append(name)
    print(f"{len(names) - len(failed)} of {len(names)} scenarios passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
