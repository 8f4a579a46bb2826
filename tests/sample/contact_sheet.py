#!/usr/bin/env python3
"""Puts screenshots side by side into one PNG, each at half size, with nothing but the standard
library (zlib): tests/sample/contact_sheet.py OUT.png COLUMNS IN.png...

The pictures are the 8-bit RGB or RGBA PNGs the headless runner writes; each is reduced by taking
the mean of every 2 x 2 block, and the cells are laid out row by row with a 4-pixel dark gap."""
import struct
import sys
import zlib


def load(path):
    data = open(path, 'rb').read()
    pos, idat = 8, b''
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
            if depth != 8 or ctype not in (2, 6):
                sys.exit('contact_sheet: %s is not 8-bit RGB or RGBA' % path)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    bpp = 3 if ctype == 2 else 4
    stride = w * bpp
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[i] for i in range(stride) if i % bpp < 3) if bpp == 4 else bytes(line))
        prev = line
    return w, h, rows


def half(w, h, rows):
    out = []
    for y in range(0, h - 1, 2):
        r0, r1 = rows[y], rows[y + 1]
        line = bytearray()
        for x in range(0, w - 1, 2):
            for k in range(3):
                i, j = 3 * x + k, 3 * (x + 1) + k
                line.append((r0[i] + r0[j] + r1[i] + r1[j] + 2) // 4)
        out.append(bytes(line))
    return w // 2, h // 2, out


def main():
    out, columns, inputs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    cells = [half(*load(p)) for p in inputs]
    cw = max(c[0] for c in cells)
    ch = max(c[1] for c in cells)
    gap = 4
    n_rows = (len(cells) + columns - 1) // columns
    W = columns * cw + (columns + 1) * gap
    H = n_rows * ch + (n_rows + 1) * gap
    canvas = [bytearray(b'\x20\x20\x28' * W) for _ in range(H)]
    for i, (w, h, rows) in enumerate(cells):
        x0 = gap + (i % columns) * (cw + gap)
        y0 = gap + (i // columns) * (ch + gap)
        for y in range(h):
            canvas[y0 + y][3 * x0:3 * (x0 + w)] = rows[y]
    raw = b''.join(b'\x00' + bytes(r) for r in canvas)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(out, 'wb').write(png)


main()
