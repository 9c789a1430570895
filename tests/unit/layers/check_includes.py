#!/usr/bin/env python3
"""Checks that every include between the program's folders runs downward.

Each folder of the program stands on a floor; a file may include its own folder's headers
and those of folders on lower floors, never a folder beside it or above it. The test desktop
is for tests alone: the program's folders never include it. A folder that is
not in the table fails the check too, so a new folder is placed on purpose.

    check_includes.py SOURCE_DIR     exit 0 when every include runs downward, else 1 with one
                                     line per offending include
"""
import pathlib
import re
import sys

# Lowest first. Subfolders that are platform or front-end halves of a module stand just above
# the module they complete; ticker/win32 (the WinHTTP download) stands above config/win32,
# whose Windows error texts and handles it uses, and ticker/process (the download's helper
# process) above the download it runs. ui, the Qt front end's drawing, stands on the skin's
# geometry that app/ keeps for both front ends.
FLOORS = [
    ["platform"],
    ["platform/x11", "platform/sim", "platform/win32", "res"],
    ["image"],
    ["recog", "config", "gamestate", "input", "ticker"],
    ["config/posix", "config/qt", "config/win32", "ticker/posix", "ticker/download", "ticker/qt",
     "engine"],
    ["coach", "screen", "helplib", "ticker/win32", "ticker/process"],
    ["app"],
    ["ui"],
    ["app/qt", "app/win32"],
    ["tools", "tools/zindle-tool"],
]
# Folders holding the program's code; tests, benchmarks and fuzz targets stand above it all.
ROOTS = ["platform", "res", "image", "recog", "config", "gamestate", "input", "ticker",
         "engine", "coach", "screen", "ui", "helplib", "app", "tools"]

# Folders the program itself never includes from: the test desktop stands in for the real one
# in tests alone. The command-line tool, a helper of the tests too, may use its pixel helpers.
TEST_ONLY = {"platform/sim": ["tools", "tools/zindle-tool"]}

FLOOR_OF = {folder: level for level, folders in enumerate(FLOORS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative: str) -> str | None:
    """The deepest folder of the table that holds `relative`, or None."""
    parts = pathlib.PurePosixPath(relative).parts[:-1]
    for depth in range(len(parts), 0, -1):
        candidate = "/".join(parts[:depth])
        if candidate in FLOOR_OF:
            return candidate
    return None


def main() -> int:
    source = pathlib.Path(sys.argv[1]).resolve()
    problems = []
    for root in ROOTS:
        for path in sorted((source / root).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            relative = path.relative_to(source).as_posix()
            own = folder_of(relative)
            if own is None:
                problems.append(f"{relative}: its folder stands on no floor")
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                target = folder_of(match.group(1))
                if target is None:
                    if (source / match.group(1)).exists():
                        problems.append(f"{relative}:{number}: {match.group(1)} stands on no floor")
                    continue
                if target in TEST_ONLY and own != target and own not in TEST_ONLY[target]:
                    problems.append(f"{relative}:{number}: {own} includes {match.group(1)}: "
                                    f"{target} is for tests alone")
                    continue
                if target != own and FLOOR_OF[target] >= FLOOR_OF[own]:
                    problems.append(f"{relative}:{number}: {own} (floor {FLOOR_OF[own]}) includes "
                                    f"{match.group(1)} of {target} (floor {FLOOR_OF[target]})")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
