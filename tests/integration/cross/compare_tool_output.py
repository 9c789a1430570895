#!/usr/bin/env python3
"""Runs the same zindle-tool commands with two builds and compares what they print.

usage: compare_tool_output.py NATIVE_TOOL OTHER_TOOL FIXTURE_DIR

`hold` on a table of hands (bad ones included) and `read` on every practice-table frame must
give the same exit status and the same bytes on stdout and stderr. Exits 77 (skipped) when the
native tool has not been built.
"""
import pathlib
import subprocess
import sys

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

TIMEOUT_SECONDS = 120


def run(tool, args):
    result = subprocess.run([tool] + args, capture_output=True, timeout=TIMEOUT_SECONDS)
    return result.returncode, result.stdout, result.stderr


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    native, other, fixtures = argv[1], argv[2], pathlib.Path(argv[3])
    if not pathlib.Path(native).is_file():
        print(f"skipped: no native zindle-tool at {native}")
        return 77
    commands = [["hold"] + hand for hand in HANDS]
    commands += [["read", str(frame)] for frame in sorted(fixtures.glob("*.png"))]
    if len(commands) <= len(HANDS):
        print(f"no fixture frames in {fixtures}", file=sys.stderr)
        return 1
    differing = 0
    for args in commands:
        expected, got = run(native, args), run(other, args)
        if expected != got:
            differing += 1
            print(f"zindle-tool {' '.join(args)}:\n  native {expected!r}\n  other  {got!r}")
    print(f"{len(commands) - differing} of {len(commands)} commands print the same bytes")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
