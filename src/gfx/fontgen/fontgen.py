#!/usr/bin/env python3
"""Builds src/gfx/font.cpp, the 8 x 14 code page 437 glyph table, from PSF
console fonts that carry a Unicode table.

Each of the 256 code page 437 bytes is looked up by its Unicode character, in the
first font that has a glyph with ink for it (fonts later on the command line only
fill the gaps of earlier ones, and a font written PATH=B6,... gives only the
characters listed, in hexadecimal); where no font has it, the next character of
the byte's list below (a close look-alike) is tried.  Bytes that took a stand-in
or a later font are reported on standard error so that NOTE.md can list them.

    python3 fontgen.py ../font.cpp /usr/share/consolefonts/Uni2-VGA14.psf.gz \
        /usr/share/consolefonts/Lat15-VGA14.psf.gz=B6
    python3 fontgen.py --survey /usr/share/consolefonts/*VGA14.psf.gz
"""
import gzip
import sys

# Code page 437, byte by byte: the character the byte stands for, then stand-ins.
CP437 = [
    # 0x00 - 0x1f: the graphic characters of the control codes
    [0x0000, 0x0020], [0x263A], [0x263B], [0x2665], [0x2666], [0x2663], [0x2660],
    [0x2022, 0x25CF, 0x00B7], [0x25D8, 0x2588], [0x25CB, 0x25E6, 0x006F],
    [0x25D9, 0x2588], [0x2642], [0x2640], [0x266A], [0x266B, 0x266A],
    [0x263C, 0x00A4],
    [0x25BA, 0x25B6, 0x2192], [0x25C4, 0x25C0, 0x2190], [0x2195], [0x203C, 0x0021],
    [0x00B6], [0x00A7], [0x25AC, 0x2584], [0x21A8, 0x2195], [0x2191], [0x2193],
    [0x2192], [0x2190], [0x221F, 0x2514], [0x2194], [0x25B2], [0x25BC],
    # 0x20 - 0x7e: ASCII, then the house at 0x7f
    *[[c] for c in range(0x20, 0x7F)],
    [0x2302, 0x25B2],
    # 0x80 - 0xaf: accented letters, currency, punctuation
    [0x00C7], [0x00FC], [0x00E9], [0x00E2], [0x00E4], [0x00E0], [0x00E5], [0x00E7],
    [0x00EA], [0x00EB], [0x00E8], [0x00EF], [0x00EE], [0x00EC], [0x00C4], [0x00C5],
    [0x00C9], [0x00E6], [0x00C6], [0x00F4], [0x00F6], [0x00F2], [0x00FB], [0x00F9],
    [0x00FF], [0x00D6], [0x00DC], [0x00A2], [0x00A3], [0x00A5], [0x20A7, 0x0050],
    [0x0192, 0x0066],
    [0x00E1], [0x00ED], [0x00F3], [0x00FA], [0x00F1], [0x00D1], [0x00AA], [0x00BA],
    [0x00BF], [0x2310, 0x00AC], [0x00AC], [0x00BD], [0x00BC], [0x00A1], [0x00AB],
    [0x00BB],
    # 0xb0 - 0xdf: shades, box drawing, blocks
    [0x2591], [0x2592], [0x2593], [0x2502], [0x2524], [0x2561], [0x2562], [0x2556],
    [0x2555], [0x2563], [0x2551], [0x2557], [0x255D], [0x255C], [0x255B], [0x2510],
    [0x2514], [0x2534], [0x252C], [0x251C], [0x2500], [0x253C], [0x255E], [0x255F],
    [0x255A], [0x2554], [0x2569], [0x2566], [0x2560], [0x2550], [0x256C], [0x2567],
    [0x2568], [0x2564], [0x2565], [0x2559], [0x2558], [0x2552], [0x2553], [0x256B],
    [0x256A], [0x2518], [0x250C], [0x2588], [0x2584], [0x258C], [0x2590], [0x2580],
    # 0xe0 - 0xff: Greek and mathematical signs
    [0x03B1], [0x00DF, 0x03B2], [0x0393], [0x03C0], [0x03A3], [0x03C3],
    [0x00B5, 0x03BC], [0x03C4], [0x03A6], [0x0398], [0x03A9], [0x03B4],
    [0x221E, 0x03C9], [0x03C6, 0x03D5, 0x2205], [0x03B5, 0x2208], [0x2229, 0x03A0],
    [0x2261, 0x039E], [0x00B1], [0x2265], [0x2264], [0x2320], [0x2321], [0x00F7], [0x2248],
    [0x00B0], [0x2219, 0x00B7], [0x00B7], [0x221A], [0x207F, 0x006E],
    [0x00B2], [0x25A0], [0x00A0, 0x0020],
]
assert len(CP437) == 256


def read_psf(path):
    """Returns (height, glyph bitmaps as lists of row bytes, {code point: glyph})."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    mapping = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, row_bytes, start = 8, 1, 4
        glyphs = [data[start + i * height:start + (i + 1) * height] for i in range(count)]
        if mode & 6:
            pos, glyph = start + count * height, 0
            while glyph < count and pos + 1 < len(data):
                value = data[pos] | data[pos + 1] << 8
                pos += 2
                if value == 0xFFFF:
                    glyph += 1
                elif value == 0xFFFE:
                    # A sequence of combining characters follows: skip to the glyph's end.
                    while pos + 1 < len(data) and (data[pos] | data[pos + 1] << 8) != 0xFFFF:
                        pos += 2
                else:
                    mapping.setdefault(value, glyph)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        def u32(at):
            return int.from_bytes(data[at:at + 4], "little")
        start, flags, count = u32(8), u32(12), u32(16)
        size, height, width = u32(20), u32(24), u32(28)
        row_bytes = (width + 7) // 8
        glyphs = [data[start + i * size:start + (i + 1) * size] for i in range(count)]
        if flags & 1:
            pos, glyph = start + count * size, 0
            while glyph < count and pos < len(data):
                end = data.index(b"\xff", pos)
                entry = data[pos:end]
                single = entry.split(b"\xfe")[0]
                for ch in single.decode("utf-8", "replace"):
                    mapping.setdefault(ord(ch), glyph)
                pos, glyph = end + 1, glyph + 1
    else:
        raise SystemExit(f"{path}: not a PSF font")
    if width != 8 or row_bytes != 1:
        raise SystemExit(f"{path}: glyphs are {width} pixels wide, 8 needed")
    return height, glyphs, mapping


# Characters whose glyph is rightly blank; any other blank glyph is a gap in its font.
BLANK = {0x0000, 0x0020, 0x00A0}


def resolve(fonts):
    """For every byte the (font index, glyph) chosen, or None; the bytes that fell
    back to a stand-in, came from a later font, or found nothing."""
    chosen, substituted, borrowed, missing = [], [], [], []
    for byte, choices in enumerate(CP437):
        found = None
        for n, cp in enumerate(choices):
            for f, (_, glyphs, mapping) in enumerate(fonts):
                if cp in mapping and (cp in BLANK or any(glyphs[mapping[cp]])):
                    found = (f, mapping[cp])
                    break
            if found:
                if n:
                    substituted.append((byte, choices[0], cp))
                if found[0]:
                    borrowed.append((byte, cp, found[0]))
                break
        chosen.append(found)
        if not found:
            missing.append((byte, choices[0]))
    return chosen, substituted, borrowed, missing


def survey(paths):
    for path in paths:
        font = read_psf(path)
        _, substituted, _, missing = resolve([font])
        print(f"{path}: height {font[0]}, {len(substituted)} stand-ins, {len(missing)} missing")


def read_restricted(arg):
    """A font argument PATH or PATH=HEX,HEX,...: the font with only those characters."""
    path, _, only = arg.partition("=")
    height, glyphs, mapping = read_psf(path)
    if only:
        wanted = {int(h, 16) for h in only.split(",")}
        mapping = {cp: g for cp, g in mapping.items() if cp in wanted}
    return height, glyphs, mapping


def generate(out, args):
    fonts = [read_restricted(arg) for arg in args]
    paths = [arg.partition("=")[0] for arg in args]
    for path, font in zip(paths, fonts):
        if font[0] != 14:
            raise SystemExit(f"{path}: glyphs are {font[0]} rows high, 14 needed")
    chosen, substituted, borrowed, missing = resolve(fonts)
    names = [path.rsplit("/", 1)[-1] for path in paths]
    for byte, want, got in substituted:
        print(f"0x{byte:02X}: U+{want:04X} in no font, U+{got:04X} used", file=sys.stderr)
    for byte, cp, f in borrowed:
        print(f"0x{byte:02X}: U+{cp:04X} taken from {names[f]}", file=sys.stderr)
    for byte, want in missing:
        print(f"0x{byte:02X}: U+{want:04X} in no font, left blank", file=sys.stderr)
    lines = [
        "/*",
        "** The built-in 8 x 14 font: one glyph for every byte of code page 437, bit 7",
        "** the leftmost pixel, row 0 the top.  Generated by fontgen/fontgen.py from the",
        f"** console fonts {', '.join(names)}; see fontgen/NOTE.md.",
        "** Do not edit by hand.",
        "*/",
        '#include "gfx.h"',
        "",
        "// clang-format off",
        "const unsigned char gfx_font[256][FONT_HEIGHT] = {",
    ]
    for byte, found in enumerate(chosen):
        rows = bytes(14) if found is None else fonts[found[0]][1][found[1]]
        cells = ", ".join(f"0x{r:02x}" for r in rows)
        lines.append(f"    {{{cells}}},  /* 0x{byte:02x} */")
    lines.append("};")
    lines.append("// clang-format on")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--survey":
        survey(sys.argv[2:])
    elif len(sys.argv) > 2:
        generate(sys.argv[1], sys.argv[2:])
    else:
        raise SystemExit(__doc__)
