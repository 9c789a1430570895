#!/usr/bin/env python3
"""The companion on a Wayland desktop: a Wayland compositor nested in a private Xvfb, the
practice table in Chromium under its XWayland (--ozone-platform=x11), the companion beside it
as an X client. Rootless XWayland lets no client read the screen through the root window, so
everything the companion sees comes from the game window's own contents.

usage: test_wayland.py BUILD_DIR [SCENARIO ...]

covered-third-weston  another program's window (a terminal's stand-in) in front, over the right
                      third of the table: the hand is still read in full (the hint marks the
                      strategy's choice, here a card under that window), and Play Hint presses
                      nothing under it.

AutoPlay on each compositor that works is a cell of the desktop matrix (tests/e2e/matrix).
Logs and screenshots stay under BUILD_DIR/e2e-runs/. Exits 77 (skipped) when Chromium, Xvfb or
the compositor is missing.
"""
import pathlib
import shutil
import subprocess
import sys
import time
import traceback

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "practice"))
sys.path.insert(0, str(ROOT / "practice" / "pylib"))
sys.path.insert(0, str(ROOT / "tests" / "e2e" / "companion"))

import pixels  # noqa: E402
import session as practice  # noqa: E402
import test_companion as companion  # noqa: E402

SEED = 7
check = companion.check


def deal_with_play_hint(session):
    """Plays into the draw phase as scenario show-hint does: Play Hint until a deal comes."""
    session.wait_for_game_found()
    for _ in range(4):
        companion.press_companion(session, practice.PLAY_HINT_BUTTON)
        # The companion cannot bring the game to the front under Weston: the player turns to
        # it, and Play Hint plays only into a game in front.
        session.activate_browser()
        try:
            return session.wait_for_events("deal", 1, 15)[0]
        except Exception:
            continue
    raise companion.Failure("Play Hint never dealt")


def hint_mark_x(session, before):
    """Presses Show Hint and returns the mean x of the red hint mark on the companion's table
    picture, looking in quick succession (the mark shows until the next monitor tick)."""
    cx, cy, cw, ch = session.companion_rect
    for press in range(4):
        companion.press_companion(session, practice.SHOW_HINT_BUTTON)
        for attempt in range(12):
            shot = session.screenshot(f"after-hint-{press}-{attempt}.bmp")
            marks = companion.red_mark_pixels(before, pixels.read_bmp(shot),
                                              (cx, cy, cw, min(ch, 240)))
            if marks:
                return sum(x for x, _ in marks) / len(marks)
    raise companion.Failure("no hint mark appeared")


def scenario_covered_third(build_dir, compositor="weston"):
    tool = build_dir / "tools" / "zindle-tool" / "zindle-tool"
    folder = companion.fresh_run_folder(build_dir, f"wayland-covered-third-{compositor}")
    session = practice.Session(folder, build_dir, seed=SEED, private_display=True,
                               always_hint=False, wayland=compositor)
    session.start()
    with session:
        session.browser_rect = session.client_rect(session.browser_window)
        session.companion_rect = session.client_rect(session.companion_window)
        deal = deal_with_play_hint(session)
        time.sleep(2)

        # Another program's window (a terminal's stand-in that records every press it gets)
        # over the right third of the table, from above the cards to below the Deal/Draw
        # button: cards 4 and 5 and the button lie under it. Weston keeps a window where its
        # program made it and puts a new one in front, above the game; the player clicks
        # into it.
        anchor = companion.table_anchor(session)
        bx, by, _, _ = session.browser_rect
        left, top = bx + anchor[0] + 80, by + anchor[1] - 290
        width, height = 200, 360
        presses_before = len(session.clicks())
        offset_x, offset_y = practice.WESTON_CLIENT_OFFSET
        cover = companion.start_sentinel(session, "terminal", "window", left - offset_x,
                                         top - offset_y, width, height)
        terminal = practice.wait_for(
            lambda: session.xdotool("search", "--onlyvisible", "--name", "x11-probe cover",
                                    check=False).split(), 15, "the terminal's window")[0]
        practice.wait_for(lambda: session.client_rect(terminal)[:2] == (left, top), 15,
                          "the terminal over the table's right third")
        practice.wait_for(lambda: session.active_window() == int(terminal), 15,
                          "the terminal in front")
        session.xdotool("mousemove", left + 20, top + 20)
        session.xdotool("click", 1)
        practice.wait_for(lambda: "press" in cover.read_text(), 15, "the click into the terminal")
        setup_presses = len(session.clicks())
        terminal_presses = cover.read_text().count("press")
        session.screenshot("covered.bmp")
        time.sleep(2)
        check(session.companion_status() in practice.GAME_FOUND_STATUSES,
              f"the companion lost the game under the terminal: {session.companion_status()}")

        # The hand is read in full though two of its cards are under the terminal: the hint
        # marks the strategy's first choice.
        before = pixels.read_bmp(session.screenshot("before-hint.bmp"))
        mark_x = hint_mark_x(session, before)
        result = subprocess.run([str(tool), "hold", *map(practice.hold_notation, deal["cards"])],
                                capture_output=True, text=True, timeout=30)
        first = result.stdout.split()[0]
        cx = session.companion_rect[0]
        target_x = 214 + 180 if first == "draw" else -178 + 72 * (int(first) - 1) + 5 + 180
        expected = cx + 7 + 210 / 439 * target_x + 1
        print(f"  hand {deal['cards']}: strategy {result.stdout.strip()}, mark at "
              f"x={mark_x:.1f}, expected {expected:.1f}")
        check(abs(mark_x - expected) <= 12, f"the mark is at x={mark_x:.1f}, the strategy's "
              f"choice {first} is at {expected:.1f}")

        # Play Hint while the terminal is in front, twice: nothing is pressed under it. (The
        # game is not in front then, and a game brought to the front is above the terminal:
        # under Weston the window in front is never covered, so it is the click gate's
        # foreground check that holds the clicks back here; the covered-point check is
        # exercised on X11 by tests/e2e/companion, scenarios covered and popup.)
        for press in range(2):
            companion.press_companion(session, practice.PLAY_HINT_BUTTON)
            session.screenshot(f"play-hint-{press}.bmp")
            time.sleep(5)
        check(session.companion_status() in practice.GAME_FOUND_STATUSES,
              f"the companion lost the game under the terminal: {session.companion_status()}")
        check(session.close_companion() == 0, "the companion did not exit with 0")
        count, reasons = companion.refusals(session)
        print(f"  refused_clicks={count} reasons={reasons or '-'}")
        under = [(x, y) for _, x, y in session.clicks()[setup_presses:]
                 if left <= x < left + width and top <= y < top + height]
        check(not under, f"{len(under)} presses landed under the terminal: {under[:3]}")
        check(cover.read_text().count("press") == terminal_presses,
              "the terminal received a press after the player's own")
        outside = [(x, y) for _, x, y in session.clicks()[setup_presses:]
                   if not any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in
                              (session.browser_rect, session.companion_rect))]
        check(not outside, f"presses outside the game and the companion: {outside[:3]}")


SCENARIOS = {
    "covered-third-weston": lambda build_dir: scenario_covered_third(build_dir, "weston"),
}


def main():
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    names = sys.argv[2:] or list(SCENARIOS)
    for tool in ["chromium", "Xvfb", "xdotool", "weston", "Xwayland"]:
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    failed = []
    for name in names:
        print(f"=== {name}", flush=True)
        started = time.monotonic()
        try:
            SCENARIOS[name](build_dir)
            print(f"    passed in {time.monotonic() - started:.0f} s", flush=True)
        except Exception as error:  # every scenario runs; one failure does not hide the others
            traceback.print_exc()
            print(f"    FAILED: {error}", flush=True)
            failed.append(name)
    print(f"{len(names) - len(failed)} of {len(names)} scenarios passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
