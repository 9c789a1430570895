#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets from the project's fixtures: the template and
glyph sprites, the practice table's frames and the settings examples. Run from the repository
root; the ticker and fetch-reply seeds are written by hand."""
import os
import shutil
import struct
import zlib

ROOT = os.getcwd()
CORPUS = os.path.join(ROOT, 'fuzz', 'corpus')
SPRITES = os.path.join(ROOT, 'practice', 'sprites')
FRAMES = os.path.join(ROOT, 'tests', 'fixtures', 'practice')


def write(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    with open(os.path.join(CORPUS, target, name), 'wb') as out:
        out.write(data)


def read_bmp24(path):
    """(width, height, rows of (r, g, b) from the top) of an uncompressed 24-bit BMP."""
    data = open(path, 'rb').read()
    offset = struct.unpack_from('<I', data, 10)[0]
    width, height = struct.unpack_from('<ii', data, 18)
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for stored in range(abs(height)):
        start = offset + stored * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x])
                     for x in range(width)])
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


def bmp(width, height, bits, palette, index_at):
    """An indexed BMP whose pixel (x, y from the top) has palette index index_at(x, y)."""
    stride = (width * bits + 31) // 32 * 4
    rows = b''
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            shift = 8 - bits - (x * bits) % 8
            row[x * bits // 8] |= index_at(x, y) << shift
        rows += bytes(row)
    pal = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(rows), 3780, 3780,
                         len(palette), 0)
    offset = 14 + 40 + len(pal)
    return b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset) + header + pal + rows


def png(width, height, colour_type, depth, rows, palette=None):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack(
            '>I', zlib.crc32(kind + body))
    raw = b''.join(b'\0' + row for row in rows)
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth,
                                                           colour_type, 0, 0, 0))
    if palette:
        out += chunk(b'PLTE', bytes(c for rgb in palette for c in rgb))
    return out + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')


def glyph_input(sprites, glyph_set):
    """The glyph target's input: the sprites side by side with a blank column around each."""
    pictures = [read_bmp24(os.path.join(SPRITES, name + '.bmp')) for name in sprites]
    height = max(h for _, h, _ in pictures) + 2
    back = pictures[0][2][0][0]
    counts = {}
    for _, _, rows in pictures:
        for row in rows:
            for pixel in row:
                if pixel != back:
                    counts[pixel] = counts.get(pixel, 0) + 1
    ink = max(counts, key=counts.get) if counts else (255, 255, 255)
    columns = [[back] * height]
    for width, h, rows in pictures:
        for x in range(width):
            columns.append([back] + [rows[y][x] for y in range(h)] + [back] * (height - 1 - h))
        columns.append([back] * height)
    width = len(columns)
    word = lambda value: struct.pack('>H', value)
    data = word(width - 1) + word(height - 1)
    data += word(8) + word(8) + word(width - 1 + 8) + word(height - 1 + 8)
    data += bytes(ink) + bytes(back) + word(24) + word(1) + b'\0' + bytes((glyph_set, 0, 0))
    for y in reversed(range(height)):  # stored rows: the bottom row first
        for x in range(width):
            data += b'\0' if columns[x][y] == ink else b'\1'
    return data


def main():
    for template in ('157', '172', '994'):
        shutil.copy(os.path.join(ROOT, 'res', 'templates', template + '.bmp'),
                    os.path.join(CORPUS, 'bmp_reader', template + '.bmp'))
    grey = [(i * 17, i * 17, i * 17) for i in range(16)]
    write('bmp_reader', 'mono.bmp', bmp(9, 3, 1, [(0, 0, 0), (255, 255, 255)],
                                        lambda x, y: (x + y) % 2))
    write('bmp_reader', 'grey4.bmp', bmp(5, 4, 4, grey, lambda x, y: (x * 3 + y) % 16))
    write('bmp_reader', 'grey8.bmp', bmp(3, 3, 8, grey * 16, lambda x, y: x * 40 + y))

    write('png_reader', 'rgb.png', png(3, 2, 2, 8, [bytes(range(9)), bytes(range(9, 18))]))
    write('png_reader', 'grey.png', png(4, 2, 0, 8, [b'\0\x40\x80\xff', b'\xff\x80\x40\0']))
    write('png_reader', 'palette.png', png(4, 1, 3, 2, [b'\x1b'], [(255, 0, 0), (0, 255, 0),
                                                                   (0, 0, 255), (9, 9, 9)]))
    write('png_reader', 'rgba16.png', png(1, 1, 6, 16, [bytes(range(8))]))
    shutil.copy(os.path.join(FRAMES, 'seed-1.png'), os.path.join(CORPUS, 'png_reader'))

    write('settings_file', 'all.ini',
          b'[SPEED]\nPlaySpeed:=2\n[HINT]\nAlwaysHint:=0\n[SOUND]\nSoundFile:= /s/a.wav \n'
          b'PlaySoundOnStart2:=1\n[BET]\nEditValue:=3\nBetMax:=0\n[TIME]\nPlayTime:=2\n')
    write('settings_file', 'other-lines.ini',
          b'; kept\r\n[SPEED]\r\nPlaySpeed:=11\r\n[MINE]\r\nKey=value\r\n[SPEED]\r\n')
    write('settings_file', 'odd.ini', b'[SPEED\nPlaySpeed:=-2147483648\n[]\n:=\n=\n[SOUND]\n')

    write('glyph_search', 'tokens.bin', glyph_input(['tokA_1', 'tokA_2', 'tokA_3'], 0))
    write('glyph_search', 'rank.bin', glyph_input(['rank1_K_v1_b', 'rank1_T_v1_r'], 1))
    write('glyph_search', 'bet.bin', glyph_input(['small_5', 'small_0'], 2))

    frame = open(os.path.join(FRAMES, 'seed-1.png'), 'rb').read()
    write('read_command', 'frame-png.bin', b'\1' + frame)
    write('read_command', 'window-mono-bmp.bin',
          b'\0' + bmp(451, 401, 1, [(0, 90, 0), (250, 250, 250)], lambda x, y: x % 7 == 0))
    write('read_command', 'small-bmp.bin', b'\0' + bmp(9, 3, 1, [(0, 0, 0), (9, 9, 9)],
                                                        lambda x, y: 1))


if __name__ == '__main__':
    main()
