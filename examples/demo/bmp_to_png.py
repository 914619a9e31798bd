#!/usr/bin/env python3
"""Turns the program's screenshot (scrshot.bmp: 8 bits per pixel with a 256-entry
colour table, rows bottom-up) into an RGB PNG, for documentation.

    python3 bmp_to_png.py scrshot.bmp ../../docs/screenshot.png
"""
import struct
import sys
import zlib


def main(src, dst):
    data = open(src, "rb").read()
    if data[:2] != b"BM":
        sys.exit("not a bitmap: " + src)
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    if bits != 8:
        sys.exit("only 8-bit bitmaps are handled")
    table = [data[54 + 4 * i:54 + 4 * i + 3][::-1] for i in range(256)]
    stride = (width + 3) & ~3
    rows = []
    for y in range(abs(height)):
        stored = height - 1 - y if height > 0 else y
        line = data[offset + stored * stride:offset + stored * stride + width]
        rows.append(b"\0" + b"".join(table[p] for p in line))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    open(dst, "wb").write(png)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
