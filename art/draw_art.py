#!/usr/bin/env python3
"""Draws Trimwell's pictures as pixel art and writes them beside this script.

Every pixel is set by this code (no smoothing, no colour quantising), so the
same Pillow and libjpeg always give byte-identical files. Run:
    python3 art/draw_art.py
"""
import struct
from pathlib import Path

from PIL import Image

OUT = Path(__file__).resolve().parent
CLEAR = None  # a pixel that is not drawn (transparent in the icon)


class Canvas:
    """A grid of RGB tuples with a few inclusive-coordinate drawing helpers."""

    def __init__(self, width, height, fill=CLEAR):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def pattern(self, x0, y0, rows, colours, scale=1):
        """Stamps a character picture; characters missing from colours are skipped."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in colours:
                    self.rect(x0 + i * scale, y0 + j * scale,
                              x0 + i * scale + scale - 1, y0 + j * scale + scale - 1, colours[ch])

    def polygon(self, points, colour_of_row):
        """Fills the pixels whose centres lie inside the polygon (even-odd rule)."""
        for y in range(self.height):
            for x in range(self.width):
                if inside(points, x + 0.5, y + 0.5):
                    self.put(x, y, colour_of_row(y))

    def paletted(self, clear=(0, 0, 0)):
        """Returns a 256-colour palette image; undrawn pixels take the colour clear."""
        rows = [[clear if c is CLEAR else c for c in row] for row in self.px]
        colours = sorted({c for row in rows for c in row})
        assert len(colours) <= 256
        index = {c: i for i, c in enumerate(colours)}
        image = Image.new("P", (self.width, self.height))
        image.putdata([index[c] for row in rows for c in row])
        padded = colours + [(0, 0, 0)] * (256 - len(colours))
        image.putpalette([v for c in padded for v in c])
        return image, index

    def rgb(self):
        image = Image.new("RGB", (self.width, self.height))
        image.putdata([c for row in self.px for c in row])
        return image


def inside(points, x, y):
    result = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            result = not result
    return result


def write_ico(path, image, mask):
    """Writes a classic one-image .ico: 8-bit palette pixels plus a 1-bit AND mask."""
    w, h = image.size
    palette = image.getpalette()[: 256 * 3]
    bgrx = b"".join(bytes((palette[i + 2], palette[i + 1], palette[i], 0))
                    for i in range(0, 768, 3))
    pixels = image.tobytes()
    xor = b"".join(pixels[y * w:(y + 1) * w] for y in reversed(range(h)))
    and_rows = []
    for y in reversed(range(h)):
        bits = 0
        for x in range(w):
            bits = (bits << 1) | mask[y][x]
        and_rows.append(bits.to_bytes(w // 8, "big").ljust((w + 31) // 32 * 4, b"\0"))
    body = b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 8, 0, len(xor) + len(body), 0, 0, 256, 0)
    dib = header + bgrx + xor + body
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 8, len(dib), 6 + 16)
    path.write_bytes(icondir + entry + dib)


# --- The program icon: a web page squeezed in a screw clamp -----------------

INK = (36, 38, 46)
STEEL_HI, STEEL, STEEL_LO = (222, 226, 234), (160, 166, 178), (100, 106, 120)
PAGE, PAGE_EDGE, FOLD = (255, 255, 255), (128, 134, 150), (206, 212, 224)
TAG, ATTR, TEXT, LINK = (34, 84, 204), (214, 64, 40), (60, 150, 70), (150, 70, 180)
HANDLE, HANDLE_HI = (196, 40, 40), (240, 110, 100)


def draw_icon():
    c = Canvas(32, 32)
    # The sheet with a "</>" mark and a few lines of coloured markup.
    c.rect(7, 7, 29, 20, PAGE_EDGE)
    c.rect(8, 8, 28, 19, PAGE)
    c.pattern(9, 9, ["..#.....#..",
                     ".#.......#.",
                     "#.........#",
                     ".#.......#.",
                     "..#.....#.."], {"#": TAG})
    c.pattern(13, 9, ["..#", "..#", ".#.", "#..", "#.."], {"#": ATTR})
    for y, indent, length, colour in [(15, 0, 11, TEXT), (17, 2, 13, ATTR), (19, 0, 8, LINK)]:
        c.rect(9 + indent, y, 10 + indent, y, TAG)
        c.rect(12 + indent, y, 12 + indent + length - 1, y, colour)
    # Its top-right corner folded down: a flap below the diagonal, nothing above it.
    for j in range(6):
        for i in range(6):
            edge = i == j or i == 0 or j == 5
            c.put(24 + i, 7 + j, CLEAR if i > j else PAGE_EDGE if edge else FOLD)
    # The C frame: two arms reaching over the page from a spine on the left,
    # lit from the top left.
    for x0, y0, x1, y1 in [(0, 0, 20, 4), (0, 23, 20, 27), (0, 0, 5, 27)]:
        c.rect(x0, y0, x1, y1, INK)
    for x0, y0, x1, y1 in [(1, 1, 19, 3), (1, 24, 19, 26), (1, 1, 4, 26)]:
        c.rect(x0, y0, x1, y1, STEEL)
    c.rect(1, 1, 19, 1, STEEL_HI)
    c.rect(1, 1, 1, 26, STEEL_HI)
    c.rect(5, 24, 19, 24, STEEL_HI)
    c.rect(5, 3, 19, 3, STEEL_LO)
    c.rect(4, 4, 4, 23, STEEL_LO)
    c.rect(1, 26, 19, 26, STEEL_LO)
    # The fixed jaw under the top arm and the swivel pad pressing from below.
    c.rect(12, 5, 18, 6, INK)
    c.rect(13, 5, 17, 5, STEEL_LO)
    c.rect(11, 21, 19, 22, INK)
    c.rect(12, 21, 18, 21, STEEL_HI)
    # The threaded screw through the lower arm and its T handle.
    for y in range(22, 29):
        c.rect(14, y, 16, y, STEEL_HI if y % 2 else STEEL_LO)
        c.put(13, y, INK)
        c.put(17, y, INK)
    c.rect(7, 28, 23, 30, INK)
    c.rect(8, 29, 22, 29, HANDLE)
    c.rect(8, 29, 11, 29, HANDLE_HI)
    c.rect(13, 28, 17, 31, INK)
    c.rect(14, 28, 16, 30, STEEL)
    return c


def save_icon():
    c = draw_icon()
    image, index = c.paletted()  # undrawn pixels become black, a colour the icon never draws
    mask = [[1 if p is CLEAR else 0 for p in row] for row in c.px]
    write_ico(OUT / "trimwell.ico", image, mask)
    image.save(OUT / "trimwell.png", transparency=index[(0, 0, 0)])
    big = image.resize((64, 64), Image.NEAREST)
    big.save(OUT / "trimwell-64.png", transparency=index[(0, 0, 0)])


# --- The maker's logo --------------------------------------------------------

FONT = {  # 5 x 7 capitals, only the letters the logo needs
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
}


def text(c, x, y, word, scale, gap, colour_of_row):
    for letter in word:
        for j, row in enumerate(FONT[letter]):
            c.pattern(x, y + j * scale, [row], {"#": colour_of_row(j)}, scale)
        x += 5 * scale + gap


def text_width(word, scale, gap):
    return len(word) * (5 * scale + gap) - gap


def blend(a, b, t):
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def draw_logo():
    c = Canvas(125, 75, (0, 0, 0))
    # The mark: a north-pointing needle, its left half lit and its right half in shade,
    # each shaded from top to bottom.
    apex, notch, base_y = (62.5, 4), (62.5, 26), 33
    c.polygon([apex, (47.5, base_y), notch],
              lambda y: blend((150, 230, 255), (40, 150, 220), (y - 4) / 29))
    c.polygon([apex, notch, (77.5, base_y)],
              lambda y: blend((40, 110, 200), (10, 50, 130), (y - 4) / 29))
    # The name in capitals with a vertical shine, a rule, and "SOFTWARE" under it.
    word = "NORVANE"
    x = (125 - text_width(word, 2, 3)) // 2
    text(c, x, 39, word, 2, 3, lambda j: blend((255, 255, 255), (120, 190, 240), j / 6))
    c.rect(x, 56, x + text_width(word, 2, 3) - 1, 56, (40, 110, 200))
    sub = "SOFTWARE"
    text(c, (125 - text_width(sub, 1, 2)) // 2, 61, sub, 1, 2, lambda j: (170, 176, 188))
    return c


# --- The key picture: a grey key cap with an Up arrow ------------------------

def draw_key():
    c = Canvas(32, 32, (192, 192, 192))
    c.rect(1, 0, 30, 31, (70, 70, 74))  # outline with cut corners
    c.rect(0, 1, 31, 30, (70, 70, 74))
    c.rect(1, 1, 30, 30, (150, 150, 156))  # the skirt, lit on the left, dark below
    c.rect(1, 1, 2, 30, (178, 178, 184))
    c.rect(29, 1, 30, 30, (124, 124, 130))
    c.rect(2, 27, 29, 30, (112, 112, 118))
    c.rect(4, 3, 27, 25, (120, 120, 126))  # the top face, slightly dished
    c.rect(5, 3, 26, 24, (214, 214, 218))
    c.rect(5, 3, 26, 3, (236, 236, 240))
    c.rect(5, 4, 5, 23, (228, 228, 232))
    arrow = [
        ".....#.....",
        "....###....",
        "...#####...",
        "..#######..",
        ".#########.",
        "###########",
        "....###....",
        "....###....",
        "....###....",
        "....###....",
        "....###....",
        "....###....",
        "....###....",
    ]
    c.pattern(10, 7, arrow, {"#": (40, 40, 44)})
    return c


# --- The Add Directory dialog's button glyphs --------------------------------

OLIVE = (128, 128, 0)  # the bottom-left pixel's colour marks the transparent pixels
CHECK = [
    "................",
    "................",
    "............###.",
    "...........####.",
    "..........####..",
    ".........####...",
    "..##....####....",
    ".####..####.....",
    ".#####.####.....",
    "..########......",
    "...######.......",
    "....####........",
    ".....##.........",
    "................",
    "................",
    "................",
]
CROSS = [
    "................",
    "................",
    "..##.......##...",
    "..###.....###...",
    "...###...###....",
    "....###.###.....",
    ".....#####......",
    "......###.......",
    ".....#####......",
    "....###.###.....",
    "...###...###....",
    "..###.....###...",
    "..##.......##...",
    "................",
    "................",
    "................",
]


def draw_glyph_strip(shape, dark, bright):
    """Two 16 x 16 frames: the glyph in colour, then its greyed, embossed form."""
    c = Canvas(32, 16, OLIVE)
    c.pattern(1, 1, shape, {"#": dark})  # a darker edge on the lower right
    c.pattern(0, 0, shape, {"#": bright})
    c.pattern(17, 1, shape, {"#": (255, 255, 255)})
    c.pattern(16, 0, shape, {"#": (128, 128, 128)})
    return c


def main():
    save_icon()
    draw_logo().paletted()[0].save(OUT / "logo.bmp")
    draw_key().rgb().save(OUT / "key.jpg", quality=90, subsampling=0)
    draw_glyph_strip(CHECK, (0, 100, 0), (0, 170, 40)).paletted()[0].save(OUT / "check.bmp")
    draw_glyph_strip(CROSS, (130, 0, 0), (220, 30, 30)).paletted()[0].save(OUT / "cross.bmp")


if __name__ == "__main__":
    main()
