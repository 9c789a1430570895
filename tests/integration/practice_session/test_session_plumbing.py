#!/usr/bin/env python3
"""The practice session's plumbing, without a display:
- practice/serve answers only requests addressed to it (Host, Origin), so a page of another
  site cannot reach it through a name that resolves to 127.0.0.1;
- a session started in a folder an earlier session used moves the earlier files aside instead
  of reading their events as its own, and loses none of them;
- SIGTERM and SIGHUP end every process a session started;
- the Games the session expects follow the statistics' rules: an arrival at the betting
  phase on a table the reader found by a bar in the window's left third (the first landmark
  its scan meets) ends a hand uncounted;
- a Windows session counts a click on an overlay against the companion only when the bridge
  had put a frame made after the overlay came on its screen before the press (from the
  moment it began painting it); the others are counted apart, and nothing is excused when
  the presses do not match the clicks.

    test_session_plumbing.py SOURCE_DIR"""

import http.client
import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import textwrap
import time

SOURCE = pathlib.Path(sys.argv[1]).resolve()
sys.path.insert(0, str(SOURCE / "practice"))
import session as practice  # noqa: E402
import winsession  # noqa: E402

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def request(port, method, path, headers, body=None):
    """One request with exactly the headers given (no Host unless listed)."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
    for name, value in headers:
        connection.putheader(name, value)
    data = body.encode() if body is not None else b""
    if body is not None:
        connection.putheader("Content-Type", "application/json")
        connection.putheader("Content-Length", str(len(data)))
    connection.endheaders(data if body is not None else None)
    status = connection.getresponse().status
    connection.close()
    return status


def test_server_answers_only_requests_addressed_to_it(tmp):
    log = tmp / "events.jsonl"
    server = subprocess.Popen([sys.executable, str(SOURCE / "practice" / "serve"), "0", str(log)],
                              stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().split()[1])
        own = f"127.0.0.1:{port}"
        event = json.dumps({"type": "probe"})
        step = json.dumps([{"type": "pick", "seq": 1}, {"type": "phase", "seq": 2}])
        cases = [
            # (what, method, path, headers, body, expected status)
            ("page by address", "GET", "/index.html", [("Host", own)], None, 200),
            ("page by name", "GET", "/index.html", [("Host", f"LOCALHOST:{port}")], None, 200),
            ("page, rebound name", "GET", "/index.html", [("Host", f"evil.example:{port}")],
             None, 403),
            ("page, other port", "GET", "/index.html", [("Host", f"127.0.0.1:{port + 1}")],
             None, 403),
            ("page, no port", "GET", "/index.html", [("Host", "127.0.0.1")], None, 403),
            ("page, no Host", "GET", "/index.html", [], None, 403),
            ("page, two Hosts", "GET", "/index.html",
             [("Host", own), ("Host", f"evil.example:{port}")], None, 403),
            ("head, rebound name", "HEAD", "/index.html", [("Host", f"evil.example:{port}")],
             None, 403),
            ("log from the page", "POST", "/log", [("Host", own), ("Origin", f"http://{own}")],
             event, 204),
            ("log without Origin", "POST", "/log", [("Host", own)], event, 204),
            ("log, the events of one step", "POST", "/log", [("Host", own)], step, 204),
            ("log, a list with a non-object", "POST", "/log", [("Host", own)],
             json.dumps([{"type": "probe"}, 7]), 400),
            ("log, an empty list", "POST", "/log", [("Host", own)], "[]", 400),
            ("log from another site", "POST", "/log",
             [("Host", own), ("Origin", "http://evil.example")], event, 403),
            ("log from an opaque origin", "POST", "/log", [("Host", own), ("Origin", "null")],
             event, 403),
            ("log over https origin", "POST", "/log", [("Host", own), ("Origin", f"https://{own}")],
             event, 403),
            ("log, rebound name", "POST", "/log",
             [("Host", f"evil.example:{port}"), ("Origin", f"http://evil.example:{port}")],
             event, 403),
        ]
        for what, method, path, headers, body, expected in cases:
            status = request(port, method, path, headers, body)
            if status != expected:
                fail(f"serve, {what}: status {status}, expected {expected}")
        written = [json.loads(line) for line in log.read_text().splitlines()]
        expected_types = ["probe", "probe", "pick", "phase"]
        if [event.get("type") for event in written] != expected_types:
            fail(f"serve: the log holds {written}, expected the addressed events in order: "
                 f"{expected_types}")
    finally:
        server.terminate()
        server.wait(timeout=10)


def test_an_earlier_session_is_set_aside(tmp):
    folder = tmp / "reused"
    folder.mkdir()
    old = {
        "practice-log.jsonl": '{"seq":1,"type":"hand"}\n',
        "clicks.txt": "ready\npress 1 10 10\n",
        "companion-report.txt": "games=9\n",
        "browser.log": "old browser\n",
    }
    for name, text in old.items():
        (folder / name).write_text(text)
    (folder / "companion").mkdir()
    (folder / "companion" / "Quorvane.ini").write_text("[SPEED]\n")
    (folder / "notes.txt").write_text("the user's own file\n")

    for round_number in (1, 2):
        session = practice.Session(folder, SOURCE)
        if session.page_events() or session.clicks() or session.report_path.exists():
            fail(f"reused folder, round {round_number}: the new session sees earlier events")
        if session.clicks_path.exists():
            fail(f"reused folder, round {round_number}: an earlier 'ready' would pass the "
                 "recorder's start check")
        expected = folder / f"earlier-{round_number}"
        if session.earlier != expected:
            fail(f"reused folder, round {round_number}: set aside into {session.earlier}, "
                 f"expected {expected}")
        for name, text in old.items():
            kept = expected / name
            if not kept.exists() or kept.read_text() != text:
                fail(f"reused folder, round {round_number}: {name} was not kept whole")
        if not (expected / "companion" / "Quorvane.ini").exists():
            fail(f"reused folder, round {round_number}: the companion folder was not kept")
        # The next round finds this round's files as a session would have left them.
        for name, text in old.items():
            (folder / name).write_text(text)
        (folder / "companion").mkdir()
        (folder / "companion" / "Quorvane.ini").write_text("[SPEED]\n")
    if (folder / "notes.txt").read_text() != "the user's own file\n":
        fail("reused folder: a file the session did not write was moved or changed")
    if not practice.Session(tmp / "fresh", SOURCE).earlier is None:
        fail("a new folder reported an earlier session")


CHILD = textwrap.dedent("""
    import pathlib, sys, time
    sys.path.insert(0, sys.argv[1])
    import session as practice
    try:
        with practice.Session(pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[1])) as s:
            s.start_server()
            s._start("sleeper", ["sleep", "600"])
            print(" ".join(str(p.pid) for p in s.processes.values()), flush=True)
            time.sleep(600)
    except practice.Stopped as stop:
        sys.exit(128 + stop.signum)
""")


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie has ended; only its parent has not yet collected it.
    stat = pathlib.Path(f"/proc/{pid}/stat")
    return stat.exists() and stat.read_text().rsplit(")", 1)[1].split()[0] != "Z"


def test_signals_end_every_process(tmp):
    for signum in (signal.SIGTERM, signal.SIGHUP):
        name = signal.Signals(signum).name
        child = subprocess.Popen([sys.executable, "-c", CHILD, str(SOURCE / "practice"),
                                  str(tmp / f"signal-{name}")], stdout=subprocess.PIPE,
                                 text=True)
        pids = [int(p) for p in child.stdout.readline().split()]
        if len(pids) != 2:
            fail(f"{name}: the session did not start its processes")
            child.kill()
            continue
        child.send_signal(signum)
        try:
            child.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail(f"{name}: the session did not end")
            child.kill()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and any(alive(pid) for pid in pids):
            time.sleep(0.05)
        left = [pid for pid in pids if alive(pid)]
        if left:
            fail(f"{name}: processes {left} still run after the session ended")
            for pid in left:
                os.killpg(pid, signal.SIGKILL)


class LoggedSession:
    """Just the page's event log of a session."""

    def __init__(self, events):
        self.events = [dict(e, seq=i) for i, e in enumerate(events)]

    def page_events(self, kind=None):
        return [e for e in self.events if kind is None or e["type"] == kind]


def test_expected_games_leave_left_third_bars_uncounted():
    # The page at the window's (0, 0); its left third ends at column 340.
    geometry = {"width": 1020, "height": 768, "origin": (0, 0)}

    def table(look, x, disc=False):
        return {"type": "screen", "screen": "table", "anchor": [x, 500],
                "looks": {"anchor": look, "disc": disc}}

    def hand(look, x, disc=False, y=500):
        return [{"type": "deal", "anchor": [x, y], "looks": {"anchor": look, "disc": disc}},
                {"type": "hand"}, {"type": "phase", "phase": "bet"}]

    button = {"type": "screen", "screen": "button", "anchor": [100, 100]}
    cases = [
        ("bar left of the limit", [table("157", 400)] + hand("998", 339), (1, 1)),
        ("bar on the limit", [table("157", 400)] + hand("997", 340), (2, 0)),
        ("corner in the left third", [table("157", 400)] + hand("175", 300), (2, 0)),
        # The scan meets the disc in the top-left quarter before the bar below it.
        ("bar in the left third under a disc", [table("157", 400)] + hand("998", 320, True),
         (2, 0)),
        ("bar in the left third, its disc below the top-left quarter",
         [table("157", 400)] + hand("998", 320, True, y=700), (1, 1)),
        ("bar-only first table in the left third", [button, table("996", 310)] + hand("157", 500),
         (1, 1)),
        ("a pick and a prompt end on the deal's table",
         [table("157", 400)] + hand("998", 320)[:2] +
         [{"type": "phase", "phase": "pick"}, {"type": "phase", "phase": "prompt"},
          {"type": "phase", "phase": "bet"}], (1, 1)),
    ]
    for name, events, expected in cases:
        events = events + [{"type": "deal", "anchor": [500, 500], "looks": {"anchor": "157"}}]
        session = LoggedSession(events)
        got = practice.expected_games(session, session.events[-1]["seq"], geometry)
        if got != expected:
            fail(f"expected games, {name}: {got} (counted, uncounted), not {expected}")


def test_overlay_clicks_split_by_what_the_bridge_had_shown():
    appeared = 1_700_000_000_000  # the page's wall clock when the overlay came, ms

    def on_overlay(element="overlay", age=100, shown_at=appeared):
        click = {"type": "click", "element": element, "overlayAgeMs": age}
        if shown_at is not None:
            click["overlayShownAt"] = shown_at
        return click

    def press(lead_ms):
        """A press after the bridge showed a frame made `lead_ms` after the overlay came."""
        made = None if lead_ms is None else (appeared + lead_ms) / 1000
        return {"x": 1, "y": 1, "frame": 1, "frame_made": made}

    card = {"type": "click", "element": "card1"}
    # (what, page clicks, bridge presses, (seen, unseen), seen frames, unseen frames, matched)
    cases = [
        ("a frame with the overlay shown before the press", [on_overlay()], [press(40)],
         (1, 0), "+40", "-", True),
        ("the press's margin after that frame", [on_overlay()], [dict(press(40), margin_ms=-3)],
         (1, 0), "+40@-3", "-", True),
        ("a frame made the moment it came", [on_overlay("overlaybutton")], [press(0)],
         (1, 0), "+0", "-", True),
        ("only frames from before it shown", [on_overlay(age=102)], [press(-60)],
         (0, 1), "-", "-60", True),
        ("no frame shown yet", [on_overlay()], [press(None)], (0, 1), "-", "none", True),
        ("no overlay clicked", [card, card], [press(-60), press(40)], (0, 0), "-", "-", True),
        # Each click takes its own press: the seen one is the second.
        ("clicks and presses in order", [card, on_overlay(age=30), on_overlay(age=900)],
         [press(500), press(-10), press(800)], (1, 1), "+800", "-10", True),
        ("a press missing: nothing excused", [card, on_overlay()], [press(-60)],
         (1, 0), "?", "-", False),
        ("a press too many: nothing excused", [on_overlay()], [press(-60), press(-60)],
         (1, 0), "?", "-", False),
        ("the click does not say when its overlay came", [on_overlay(shown_at=None)],
         [press(-60)], (1, 0), "?", "-", True),
    ]
    for what, clicks, presses, counts, seen_frames, unseen_frames, matched in cases:
        got = winsession.split_overlay_clicks(clicks, presses)
        wanted = {"overlay_clicks": counts[0], "overlay_clicks_unseen": counts[1],
                  "overlay_click_frames_ms": seen_frames,
                  "overlay_click_unseen_frames_ms": unseen_frames,
                  "overlay_presses_matched": matched}
        wrong = {key: got.get(key) for key, value in wanted.items() if got.get(key) != value}
        if wrong:
            fail(f"overlay clicks, {what}: {wrong}, expected {wanted}")
    ages = winsession.split_overlay_clicks([on_overlay(age=102), on_overlay(age=250)],
                                           [press(-5), press(3)])
    if (ages["overlay_click_ages_ms"], ages["overlay_click_unseen_ages_ms"]) != ("250", "102"):
        fail(f"overlay clicks: the ages went to the wrong side: {ages}")


def test_presses_take_the_newest_frame_painted_before_them():
    # Frames 1 and 2: painting began at 1000 and 5000 us, read back from the screen at 3000
    # and 9000 us; made at 10.0 and 20.0 s.
    shown = [{"frame": 1, "made": 10.0, "painted_us": 1000, "confirmed_us": 3000},
             {"frame": 2, "made": 20.0, "painted_us": 5000, "confirmed_us": 9000}]
    # What the bridge knew when it took each press: frame 2 already (it was busy painting it).
    taken = {"x": 1, "y": 1, "frame": 2, "frame_made": 20.0}
    cases = [
        # (what, press made at us, (frame, made, margin ms))
        ("before any frame", 500, (None, None, None)),
        ("while frame 1 was put on the screen", 2000, (1, 10.0, -1)),
        ("after frame 1 was read back, before frame 2 was painted", 4000, (1, 10.0, 1)),
        # Frame 2 might have been on the screen already: the press is not excused.
        ("while frame 2 was being painted", 6000, (2, 20.0, -3)),
        ("after frame 2 was read back", 12000, (2, 20.0, 3)),
    ]
    for what, at, expected in cases:
        press = winsession.press_frames([taken], shown, [at])[0]
        got = (press["frame"], press["frame_made"], press["margin_ms"])
        if got != expected:
            fail(f"press frames, press {what}: {got}, expected {expected}")
    # Without a time for every press: what the bridge knew when it took each.
    fallback = winsession.press_frames([taken, taken], shown, [2000])
    if [(p["frame"], p["margin_ms"]) for p in fallback] != [(2, None), (2, None)]:
        fail(f"press frames without times for every press: {fallback}")


def main():
    test_expected_games_leave_left_third_bars_uncounted()
    test_overlay_clicks_split_by_what_the_bridge_had_shown()
    test_presses_take_the_newest_frame_painted_before_them()
    with tempfile.TemporaryDirectory(prefix="session-plumbing-") as tmp:
        tmp = pathlib.Path(tmp)
        test_server_answers_only_requests_addressed_to_it(tmp)
        test_an_earlier_session_is_set_aside(tmp)
        test_signals_end_every_process(tmp)
    print("FAILED" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
