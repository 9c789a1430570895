#!/usr/bin/env python3
"""Runs the same zindle-tool commands with two builds and compares what they print.

usage: compare_tool_output.py NATIVE_TOOL OTHER_TOOL FIXTURE_DIR [CALIBRATION_FIXTURE_DIR]

`hold` on a table of hands (bad ones included), `read` on every practice-table frame,
`settings` and `ticker` on small files written here (damaged ones included), `coach` on a fresh
history and on a folder given as the database, and `calibrate` on the alternative art's
screenshots (the files it saves compared too) must give the same exit status and the same
bytes on stdout and stderr. Commands that write run in a fresh folder of their own for each
build. Exits 77 (skipped) when the native tool has not been built.
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

# Hands in the tool's notation: plain, ten both ways, held, wild, unrecognised, lower case,
# and inputs that are refused.
HANDS = [
    ["AS", "KS", "QS", "JS", "TS"],
    ["2C", "3D", "9H", "JS", "KD"],
    ["10H", "10D", "4C", "4S", "7H"],
    ["AH*", "AD*", "5C", "9S", "JD"],
    ["2Cw", "2Dw", "8S", "8H", "KC"],
    ["?C", "Q?", "??", "3H", "4H"],
    ["as", "ks", "qs", "js", "9s"],
    ["5C", "6C", "7C", "8C"],
    ["1S", "2S", "3S", "4S", "5S"],
    ["AS", "AS", "KD", "QD", "JD"],
]

# Settings files: every option, out-of-range values the load repairs, Windows line ends and
# a key without its colon, and bytes that are no INI at all.
SETTINGS_FILES = {
    "all.ini": b"[SPEED]\nPlaySpeed:=7\n[GENERAL]\nAlwaysHint:=0\nMinimizeToTray:=1\n"
               b"AlwaysOnTop:=0\n[AUTO-PLAY]\nAlwaysPlayAgain:=0\nPlayTime:=6\nEditValue:=4\n"
               b"BetMax:=0\n[SOUND]\nPlaySoundOnStart2:=1\nSoundFile:=snd\\y.wav\n",
    "repaired.ini": b"[SPEED]\r\nPlaySpeed:=11\r\n[AUTO-PLAY]\r\nPlayTime:=2\r\n"
                    b"AlwaysPlayAgain:=0\r\nEditValue:=7\r\n[SOUND]\r\nSoundFile:=\r\n",
    "nocolon.ini": b"[speed]\nPlaySpeed=7\n[general]\nalwayshint:=0\n",
    "garbage.ini": b"\x00\xff[[[\n==\n[SPEED\nPlaySpeed:=99999999999999999999\n",
}
# Ticker files: two records with Windows line ends, blank lines and a PM time, a record with
# another tag, a time that carries into the next day, and one cut short.
TICKER_FILES = {
    "two.txt": b"1/5/2020 9:07 AM\r\n12/31/2099 11:59 PM\r\n10\r\nVEXA\r\nFirst news\r\n\r\n"
               b"1/5/2020-21:07\r\n12/31/2099 11:59 PM\r\n5\r\nALL\r\nSecond news\r\n",
    "tags.txt": b"1/5/2020 12:30 PM\n1/6/2020 1:00 AM\n10\nvexa\nlower case tag\n"
                b"1/5/2020 9:00 AM\n1/5/2020 11:00 AM\n10\nCARD\nin the morning\n",
    "short.txt": b"1/5/2020 9:07 AM\n12/31/2099 11:59 PM\n10\nVEXA\n",
    "nodate.txt": b"1/5/2020\n12/31/2099 11:59 PM\n10\nVEXA\nnever parsed\n",
}
TICKER_MOMENTS = ["01/05/2020 10:00", "01/06/2020 00:45"]
# The most screenshot and truth pairs calibrate takes.
MAX_CALIBRATION_PAIRS = 12

TIMEOUT_SECONDS = 120


def run(tool, args, cwd=None):
    result = subprocess.run([tool] + args, capture_output=True, timeout=TIMEOUT_SECONDS, cwd=cwd)
    if result.returncode == 1 and not result.stdout and not result.stderr:
        # No command of the tool ends with status 1 and says nothing; Wine's loader does when
        # it fails to start a program (seen about once in a few thousand starts on a busy
        # machine). Said here and run once more: a second silent failure is the tool's.
        print(f"zindle-tool {' '.join(args)}: {tool} ended with 1 and printed nothing; "
              "running it again", flush=True)
        result = subprocess.run([tool] + args, capture_output=True, timeout=TIMEOUT_SECONDS,
                                cwd=cwd)
    return result.returncode, result.stdout, result.stderr


def tree(folder):
    """Every file under `folder` with its bytes, by relative name."""
    root = pathlib.Path(folder)
    return {str(p.relative_to(root)): p.read_bytes() for p in sorted(root.rglob("*"))
            if p.is_file()}


def run_in_fresh_folders(native, other, args, prepare=None):
    """Runs both tools, each in an empty folder of its own (prepared alike), and returns what
    each printed together with the files it left there."""
    results = []
    for tool in (native, other):
        folder = tempfile.mkdtemp(prefix="zindle-cross-")
        try:
            if prepare:
                prepare(pathlib.Path(folder))
            results.append(run(tool, args, cwd=folder) + (tree(folder),))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return results


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    # Absolute: the commands that write run in folders of their own.
    native, other = str(pathlib.Path(argv[1]).absolute()), str(pathlib.Path(argv[2]).absolute())
    fixtures = pathlib.Path(argv[3])
    calibration = pathlib.Path(argv[4]) if len(argv) == 5 else None
    if not pathlib.Path(native).is_file():
        print(f"skipped: no native zindle-tool at {native}")
        return 77
    frames = sorted(fixtures.glob("*.png"))
    if not frames:
        print(f"no fixture frames in {fixtures}", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="zindle-cross-inputs-") as inputs:
        inputs = pathlib.Path(inputs)
        for name, content in {**SETTINGS_FILES, **TICKER_FILES}.items():
            (inputs / name).write_bytes(content)
        commands = [["hold"] + hand for hand in HANDS]
        commands += [["read", str(frame)] for frame in frames]
        commands += [["settings", "--file", str(inputs / name)] for name in SETTINGS_FILES]
        commands += [["settings", "--file", str(inputs / "missing.ini")]]
        commands += [["ticker", str(inputs / name), "--now", moment]
                     for name in TICKER_FILES for moment in TICKER_MOMENTS]
        commands += [["ticker", str(inputs / "missing.txt")]]
        differing = 0
        for args in commands:
            expected, got = run(native, args), run(other, args)
            if expected != got:
                differing += 1
                print(f"zindle-tool {' '.join(args)}:\n  native {expected!r}\n  other  {got!r}")

        # Commands that write: each build in a folder of its own, the files left compared too.
        # The settings file named, in the fresh folder: by default each build reads its own
        # system's place (and the user's own file), which the two print differently.
        writing = [
            (["coach", "--db", "hands.db", "--settings", "Quorvane.ini"], None),
            (["coach", "--db", "hands.db", "--settings", "Quorvane.ini", "--last", "3", "--csv",
              "hands.csv"], None),
            (["coach", "--db", "history"], lambda f: (f / "history").mkdir()),
        ]
        if calibration is not None:
            pairs = []
            for shot in sorted(calibration.glob("cal-*.png"))[:MAX_CALIBRATION_PAIRS]:
                pairs += [str(shot), str(shot.with_suffix(".json"))]
            writing.append((["calibrate", "cal"] + pairs, None))
            # A truth that does not belong to its screenshot: nothing saved, the same words.
            if len(pairs) >= 4:
                writing.append((["calibrate", "cal", pairs[0], pairs[3]], None))
        for args, prepare in writing:
            expected, got = run_in_fresh_folders(native, other, args, prepare)
            commands.append(args)
            if expected != got:
                differing += 1
                print(f"zindle-tool {' '.join(args)}:\n  native {expected[:3]!r}\n"
                      f"  other  {got[:3]!r}\n  files  {sorted(expected[3])} / {sorted(got[3])}")
    print(f"{len(commands) - differing} of {len(commands)} commands print the same bytes")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
