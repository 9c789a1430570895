"""Pixel files without third-party libraries: PNG decoding (8-bit RGB/RGBA, the kind Chromium
writes) and 24-bit BMP reading and writing. Images are (width, height, rows) with rows a list of
bytearrays holding R, G, B per pixel."""

import struct
import zlib


class Image:
    def __init__(self, width, height, rows=None, fill=(0, 0, 0)):
        self.width = width
        self.height = height
        if rows is None:
            rows = [bytearray(bytes(fill) * width) for _ in range(height)]
        self.rows = rows

    def get(self, x, y):
        row = self.rows[y]
        return row[3 * x], row[3 * x + 1], row[3 * x + 2]

    def put(self, x, y, rgb):
        row = self.rows[y]
        row[3 * x:3 * x + 3] = bytes(rgb)

    def crop(self, left, top, width, height):
        rows = [bytearray(self.rows[top + r][3 * left:3 * (left + width)]) for r in range(height)]
        return Image(width, height, rows)

    def blit(self, src, left, top):
        for r in range(src.height):
            y = top + r
            if 0 <= y < self.height:
                for c in range(src.width):
                    x = left + c
                    if 0 <= x < self.width:
                        self.put(x, y, src.get(c, r))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path}: not a PNG file')
    pos = 8
    idat = bytearray()
    width = height = depth = colour = interlace = None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f'{path}: only 8-bit non-interlaced RGB/RGBA PNG is supported')
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(bytes(idat))
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    pos = 0
    for _ in range(height):
        ftype = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if ftype == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif ftype == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif ftype == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif ftype == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], upleft)) & 255
        elif ftype != 0:
            raise ValueError(f'{path}: bad PNG filter {ftype}')
        prev = line
        if bpp == 4:
            rgb = bytearray(width * 3)
            rgb[0::3] = line[0::4]
            rgb[1::3] = line[1::4]
            rgb[2::3] = line[2::4]
            rows.append(rgb)
        else:
            rows.append(line)
    return Image(width, height, rows)


def read_bmp(path):
    data = open(path, 'rb').read()
    if data[:2] != b'BM':
        raise ValueError(f'{path}: not a BMP file')
    offset = struct.unpack('<I', data[10:14])[0]
    width, height = struct.unpack('<ii', data[18:26])
    bits = struct.unpack('<H', data[28:30])[0]
    if bits != 24:
        raise ValueError(f'{path}: only 24-bit BMP is supported')
    top_down = height < 0
    height = abs(height)
    stride = (width * 3 + 3) & ~3
    rows = []
    for r in range(height):
        src = r if top_down else height - 1 - r
        start = offset + src * stride
        bgr = data[start:start + width * 3]
        rgb = bytearray(width * 3)
        rgb[0::3] = bgr[2::3]
        rgb[1::3] = bgr[1::3]
        rgb[2::3] = bgr[0::3]
        rows.append(rgb)
    return Image(width, height, rows)


def bmp_bytes(img):
    stride = (img.width * 3 + 3) & ~3
    pad = b'\0' * (stride - img.width * 3)
    body = bytearray()
    for r in range(img.height - 1, -1, -1):
        rgb = img.rows[r]
        bgr = bytearray(len(rgb))
        bgr[0::3] = rgb[2::3]
        bgr[1::3] = rgb[1::3]
        bgr[2::3] = rgb[0::3]
        body += bgr + pad
    header = b'BM' + struct.pack('<IHHI', 54 + len(body), 0, 0, 54)
    header += struct.pack('<IiiHHIIiiII', 40, img.width, img.height, 1, 24, 0, len(body),
                          2835, 2835, 0, 0)
    return bytes(header + body)


def write_bmp(path, img):
    with open(path, 'wb') as out:
        out.write(bmp_bytes(img))

