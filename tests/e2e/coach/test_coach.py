#!/usr/bin/env python3
"""A player plays 20 hands by hand on the practice table (real XTest clicks) while the companion
watches; in five chosen hands the player holds otherwise than the strategy. The companion's
hand history must hold the 20 hands, exactly those five marked as differing, with the page's
cards, holds and tokens, and the strategy's holds as zindle-tool hold gives them.

usage: test_coach.py BUILD_DIR

Exits 77 (skipped) when Chromium or Xvfb is missing. Logs stay under BUILD_DIR/e2e-runs/coach/.
"""
import pathlib
import shutil
import sqlite3
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "practice"))

import session as practice  # noqa: E402

SEED = 23
HANDS = 20
DIFFERING = {2, 5, 9, 13, 17}
# A player's pace: the companion reads the game every 500 ms; a player takes a moment over
# each decision.
THINK_S = 2.0
STEP_WAIT_S = 30
RANKS = "23456789TJQKA"
SUITS = "CSHD"


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Player:
    """Plays as a user would, by clicking where the page draws things."""

    def __init__(self, session, tool):
        self.session = session
        self.tool = tool
        rect = session.client_rect(session.browser_window)
        self.origin = (rect[0], rect[1])  # the app window shows the page at its client origin
        self.chosen_holds = {}

    def click(self, x, y):
        clicks_before = len(self.session.page_events("click"))
        self.session.xdotool("mousemove", self.origin[0] + x, self.origin[1] + y)
        self.session.xdotool("click", 1)
        practice.wait_for(lambda: len(self.session.page_events("click")) > clicks_before,
                          STEP_WAIT_S, f"the page to see the click at {x},{y}")
        clicked = self.session.page_events("click")[-1]
        if clicked["element"] == "none":
            recent = [e for e in self.session.page_events() if e.get("type") != "click"][-4:]
            raise Failure(f"the player's click at {x},{y} hit nothing: the page saw {clicked} "
                          f"after {recent}")
        return clicked

    def wait_next(self, seq):
        """The first game event after `seq`."""
        kinds = {"screen", "phase", "deal", "hand", "pick", "collect"}
        return practice.wait_for(
            lambda: next((e for e in self.session.page_events()
                          if e.get("seq", -1) > seq and e.get("type") in kinds), None),
            STEP_WAIT_S, f"the page's next step after event {seq}")

    def play(self, hands):
        anchor = None
        event = next(e for e in self.session.page_events() if e.get("type") == "screen")
        picks = 0
        while len(self.session.page_events("hand")) < hands or event.get("type") != "phase" \
                or event.get("phase") != "bet":
            kind = event.get("type")
            if "anchor" in event:
                anchor = event["anchor"]
            ax, ay = anchor if anchor else (0, 0)
            if kind == "screen" and event["screen"] == "button":
                time.sleep(THINK_S)
                self.click(ax + 217, ay + 164)  # CONTINUE
            elif (kind == "screen" and event["screen"] == "table") or \
                    (kind == "phase" and event["phase"] == "bet"):
                time.sleep(THINK_S)
                self.click(ax + 214, ay + 21)  # Deal
            elif kind == "deal":
                self.hold_and_draw(event, ax, ay)
            elif kind == "phase" and event["phase"] == "pick":
                picks = 0
                time.sleep(THINK_S / 2)
                self.pick(ax, ay, picks)
            elif kind == "pick":
                picks += 1
                if not any(e.get("type") == "phase" and e.get("seq") > event["seq"]
                           for e in self.session.page_events()):
                    self.pick(ax, ay, picks)
            elif kind == "phase" and event["phase"] == "prompt":
                time.sleep(THINK_S / 2)
                self.click(ax + 22, ay - 57)  # the prompt
            event = self.wait_next(event["seq"])

    def pick(self, ax, ay, index):
        # The targets in the page's order: four rows of four, quadrant by quadrant.
        columns = {1: [-270, -210, -150, -90], 2: [-1, 59, 119, 179],
                   3: [-266, -206, -146, -86], 4: [1, 61, 121, 181]}
        rows = {1: -262, 2: -262, 3: -110, 4: -110}
        targets = [(ax + dx + 6, ay + rows[q] + 7) for q in range(1, 5) for dx in columns[q]]
        self.click(*targets[index])

    def hold_and_draw(self, deal, ax, ay):
        hand = deal["hand"]
        strategy = practice.strategy_holds(self.tool, deal["cards"])
        holds = list(strategy)
        if hand in DIFFERING:
            # Another hold: the first card the strategy keeps is thrown away, or, where it
            # keeps none, the first card kept.
            first = next((i for i, held in enumerate(holds) if held), None)
            holds[first if first is not None else 0] = first is None
        self.chosen_holds[hand] = holds
        time.sleep(THINK_S)
        for position, held in enumerate(holds):
            if held:
                clicked = self.click(ax - 178 + 72 * position + 31, ay - 104)
                check(clicked["element"] == f"card{position + 1}",
                      f"hand {hand}: the hold click hit {clicked['element']}")
        time.sleep(THINK_S)
        self.click(ax + 214, ay + 21)  # Draw


def card_text(code):
    return "W" if code >= 52 else RANKS[code // 4] + SUITS[code % 4]


def page_cards(texts):
    """The page's card texts ("10H" for a ten) in the history's notation ("TH")."""
    return [text.replace("10", "T") for text in texts]


def hold_mask(holds):
    return sum(1 << i for i, held in enumerate(holds) if held)


def main():
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    for tool in ["chromium", "Xvfb", "openbox", "xdotool"]:
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    folder = build_dir / "e2e-runs" / "coach"
    shutil.rmtree(folder, ignore_errors=True)
    tool = build_dir / "tools" / "zindle-tool" / "zindle-tool"
    started = time.monotonic()
    with practice.Session(folder, build_dir, seed=SEED, private_display=True) as session:
        session.start()
        session.activate_browser()
        player = Player(session, tool)
        player.play(HANDS)
        # The companion records a hand when it sees the next betting phase.
        time.sleep(THINK_S)
        code = session.close_companion()
        check(code == 0, f"the companion exited with {code}")
        history = session.history_path
        check(history.exists(), f"no hand history at {history}")
        rows = sqlite3.connect(history).execute(
            "SELECT dealt, final, player_hold, strategy_hold, tokens_before, tokens_after, "
            "autoplay FROM hands ORDER BY id").fetchall()
        events = session.page_events()
        # The summary begins with both strategies' returns over every deal: seconds of CPU.
        summary = subprocess.run([str(tool), "coach", "--db", str(history)],
                                 capture_output=True, text=True, timeout=300)
        print(summary.stdout, flush=True)

    hands = [e for e in events if e.get("type") == "hand"][:HANDS]
    deals = [e for e in events if e.get("type") == "deal"][:HANDS]
    check(len(rows) == HANDS, f"the history holds {len(rows)} hands, not {HANDS}")
    for number, (row, hand, deal) in enumerate(zip(rows, hands, deals), start=1):
        dealt, final, player_hold, strategy_hold, before, after, autoplay = row
        check([card_text(c) for c in dealt] == page_cards(hand["dealt"]),
              f"hand {number}: dealt {[card_text(c) for c in dealt]}, page {hand['dealt']}")
        check([card_text(c) for c in final] == page_cards(hand["final"]),
              f"hand {number}: final {[card_text(c) for c in final]}, page {hand['final']}")
        check(player_hold == hold_mask(hand["holds"]),
              f"hand {number}: player's hold {player_hold:05b}, page {hand['holds']}")
        check(player_hold == hold_mask(player.chosen_holds[number]),
              f"hand {number}: player's hold {player_hold:05b} is not the hold played")
        expected_strategy = hold_mask(practice.strategy_holds(tool, hand["dealt"]))
        check(strategy_hold == expected_strategy,
              f"hand {number}: strategy {strategy_hold:05b}, zindle-tool {expected_strategy:05b}")
        check((player_hold != strategy_hold) == (number in DIFFERING),
              f"hand {number}: marked {'differing' if player_hold != strategy_hold else 'same'}")
        check(before == deal["tokens"], f"hand {number}: tokens before {before}, page "
                                        f"{deal['tokens']}")
        # After the hand: what the table held when the next betting phase began, bonus
        # included.
        later = [e for e in events if e.get("seq", 0) > hand["seq"]]
        bet = next(e for e in later if (e.get("type") == "phase" and e.get("phase") == "bet")
                   or (e.get("type") == "screen" and e.get("screen") == "table"))
        paid = [e for e in later if e["seq"] < bet["seq"] and "tokens" in e]
        expected_after = paid[-1]["tokens"] if paid else hand["tokens"]
        check(after == expected_after, f"hand {number}: tokens after {after}, page "
                                       f"{expected_after}")
        check(autoplay == 0, f"hand {number}: marked as AutoPlay")
    print(f"20 hands by hand recorded as played, {len(DIFFERING)} differing holds marked, "
          f"in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (Failure, practice.SessionError) as error:
        print(f"FAILED: {error}")
        sys.exit(1)
