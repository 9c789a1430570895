"""Converts practice-table PNG frames to 24-bit BMP files for the benchmarks, with the
project's own standard-library pixel module (no third-party packages)."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / 'practice' / 'pylib'))
import pixels  # noqa: E402


def main(argv):
    if len(argv) != 3:
        sys.exit('usage: png_to_bmp.py IN.png OUT.bmp')
    pixels.write_bmp(argv[2], pixels.read_png(argv[1]))


if __name__ == '__main__':
    main(sys.argv)
