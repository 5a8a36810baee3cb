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


# The same icon redrawn for the small sizes a desktop shows (menus, panels,
# file managers' lists), where halving the 32-pixel drawing would blur it:
# fewer markup lines, a thinner frame, the same colours. Letters stand for
# colours; "." is not drawn.
ICON_COLOURS = {"K": INK, "h": STEEL_HI, "s": STEEL, "l": STEEL_LO, "P": PAGE, "E": PAGE_EDGE,
                "F": FOLD, "T": TAG, "A": ATTR, "X": TEXT, "L": LINK, "R": HANDLE,
                "r": HANDLE_HI}
ICON_16 = [
    "KKKKKKKKKKK.....",
    "KhhhhhhhhhK.....",
    "KhKKKKKKKKK.....",
    "KhK..KKKK.......",
    "KhK.EEEEEEEEE...",
    "KhK.EPTPXXXPEE..",
    "KhK.EPPTPAAAEFE.",
    "KhK.EPTPLLPPEEEE",
    "KhK.EPPPPPPPPPPE",
    "KhK.EPTPXXXXXPPE",
    "KhK.EEEEEEEEEEEE",
    "KhK..KhhhhK.....",
    "KhKKKKKhhKKK....",
    "KsssssKllKsK....",
    "KKKKKKKhhKKK....",
    "..KRrRKKKKRRRK..",
]
ICON_24 = [
    "KKKKKKKKKKKKKKKK........",
    "KhhhhhhhhhhhhhhK........",
    "KhsllllllllllllK........",
    "KhslKKKKKKKKKKKK........",
    "KhslK....KllllK.........",
    "KhslK.EEEEEEEEEEEEEE....",
    "KhslK.EPPPPPPPPPPPPEE...",
    "KhslK.EPPTPPPAPTPPPEFE..",
    "KhslK.EPTPPPAPPPTPPEFFE.",
    "KhslK.EPPTPAPPPTPPPEEEEE",
    "KhslK.EPPPPPPPPPPPPPPPPE",
    "KhslK.EPTTPXXXXXXXPPPPPE",
    "KhslK.EPPPPPPPPPPPPPPPPE",
    "KhslK.EPPPTTPAAAAAAAAPPE",
    "KhslK.EPPPPPPPPPPPPPPPPE",
    "KhslK.EPTTPLLLLLPPPPPPPE",
    "KhslK.EEEEEEEEEEEEEEEEEE",
    "KhslK...KhhhhhhhK.......",
    "KhslKKKKKKKhhhKKKK......",
    "KhhhhhhhhhKlllKhK.......",
    "KllllllllKKhhhKlK.......",
    "KKKKKKKKKKKlllKKK.......",
    "....KKRrrRRKKKKRRRRK....",
    "....KKKKKKKKKKKKKKKK....",
]


def draw_small_icon(rows):
    c = Canvas(len(rows), len(rows))
    for y, row in enumerate(rows):
        assert len(row) == len(rows)
        for x, letter in enumerate(row):
            if letter != ".":
                c.put(x, y, ICON_COLOURS[letter])
    return c


def save_png(image, index, path):
    image.save(path, transparency=index[(0, 0, 0)])


def save_icon():
    c = draw_icon()
    image, index = c.paletted()  # undrawn pixels become black, a colour the icon never draws
    mask = [[1 if p is CLEAR else 0 for p in row] for row in c.px]
    write_ico(OUT / "trimwell.ico", image, mask)
    save_png(image, index, OUT / "trimwell.png")
    # The desktop's sizes: each drawing whole, or doubled pixel for pixel.
    for size in (64, 128, 256):
        save_png(image.resize((size, size), Image.NEAREST), index, OUT / f"trimwell-{size}.png")
    for rows, sizes in [(ICON_16, [16]), (ICON_24, [24, 48])]:
        small, small_index = draw_small_icon(rows).paletted()
        for size in sizes:
            save_png(small.resize((size, size), Image.NEAREST), small_index,
                     OUT / f"trimwell-{size}.png")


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


# --- The folder browsing controls' pictures -----------------------------------
#
# Folders for the directory list and drives for the drive selector, each a
# 256-colour bitmap named after its resource. As with the glyphs, the bottom-left
# pixel's colour marks the transparent pixels: every undrawn pixel is olive, which
# no picture draws. The "95" set is the newer look the controls use; the plain set
# is the older, black-outlined one.

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
SILVER, GREY, DARK_GREY = (192, 192, 192), (128, 128, 128), (64, 64, 64)
LED = (0, 224, 0)

# Folder colours: outline, light edge, body, shade. Plain folders are outlined in
# black; the newer ones in dark brown.
FOLDER_PLAIN = {"k": BLACK, "w": (255, 255, 192), "y": (255, 255, 0), "d": (192, 160, 0)}
FOLDER_95 = {"k": (112, 80, 0), "w": (255, 248, 200), "y": (248, 216, 80), "d": (200, 152, 32)}
CURRENT_MARK = {"b": (0, 0, 160), "c": (96, 160, 255)}  # the current folder's blue dot

CLOSED_FOLDER = [
    "................",
    "..kkkkk.........",
    ".kwwwwwk........",
    "kwyyyyyykkkkkkk.",
    "kwwwwwwwwwwwwwdk",
    "kwyyyyyyyyyyyydk",
    "kwyyyyyyyyyyyydk",
    "kwyyyyyyyyyyyydk",
    "kwyyyyyyyyyyyydk",
    "kwyyyyyyyyyyyydk",
    "kwyyyyyyyyyyyydk",
    "kddddddddddddddk",
    "kkkkkkkkkkkkkkkk",
]
OPEN_FOLDER = [  # the back with its tab, the front flap tipped forward
    "................",
    ".kkkk...........",
    "kwwwwk..........",
    "kwyyyykkkkkkk...",
    "kwyyyyyyyyyyyk..",
    "kwyykkkkkkkkkkkk",
    "kwykwwwwwwwwwwk.",
    "kwykyyyyyyyyyyk.",
    "kwkwyyyyyyyyyk..",
    "kwkyyyyyyyyyyk..",
    "kkwyyyyyyyyyk...",
    "kkdddddddddk....",
    "kkkkkkkkkkkk....",
]
CURRENT_DOT = [".bb.", "bccb", "bccb", ".bb."]


def draw_folder(height, shape, colours, current=False):
    """A folder sitting on the bottom row but one; the last row stays clear."""
    c = Canvas(16, height)
    top = height - 1 - len(shape)
    c.pattern(0, top, shape, colours)
    if current:
        c.pattern(6, top + 7, CURRENT_DOT, CURRENT_MARK)
    return c


def drive_box(c, x0, y0, width, height, depth, front, top, side, edge=BLACK):
    """A box seen from the front, top and right: the front face's top-left corner at
    (x0, y0 + depth), its size width x height, the top and side receding depth pixels."""
    x1 = x0 + width - 1
    yf = y0 + depth  # the front face's top row
    for d in range(depth + 1):  # slice by slice, from the front to the back
        c.rect(x0 + d, yf - d, x1 + d, yf - d, top)
        c.rect(x1 + d, yf - d, x1 + d, yf - d + height - 1, side)
    for d in range(depth + 1):
        c.put(x0 + d, yf - d, edge)
        c.put(x1 + d, yf - d, edge)
        c.put(x1 + d, yf - d + height - 1, edge)
    c.rect(x0 + depth, y0, x1 + depth, y0, edge)
    c.rect(x1 + depth, y0, x1 + depth, y0 + height - 1, edge)
    c.rect(x0, yf, x1, yf + height - 1, edge)
    c.rect(x0 + 1, yf + 1, x1 - 1, yf + height - 2, front)
    return x1, yf  # the front face's right edge and top row


def disc(c, cx, cy, radius):
    """A compact disc: silver with a rainbow sheen, a white ring around a dark hole."""
    for y in range(c.height):
        for x in range(c.width):
            d2 = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
            if d2 > radius * radius:
                continue
            if d2 > (radius - 1) ** 2:
                colour = GREY
            elif d2 <= 1.0:
                colour = DARK_GREY
            elif d2 <= 2.6:
                colour = WHITE
            elif (x - y) % 7 == 0 and x > cx:
                colour = (120, 200, 255)
            elif (x - y) % 7 == 1 and x > cx:
                colour = (255, 140, 220)
            else:
                colour = SILVER if x + y < cx + cy else (210, 210, 218)
            c.put(x, y, colour)


def chip(c, x0, y0, width, body_rows, body, legs, label):
    """A memory chip: a body with a notch at the left end and legs above and below."""
    for x in range(x0 + 1, x0 + width - 1, 2):
        c.put(x, y0, legs)
        c.put(x, y0 + body_rows + 1, legs)
    c.rect(x0, y0 + 1, x0 + width - 1, y0 + body_rows, body)
    c.put(x0, y0 + 1 + body_rows // 2, CLEAR)
    c.rect(x0 + 3, y0 + 1 + body_rows // 2, x0 + width - 3, y0 + 1 + body_rows // 2, label)


def draw_hard(height, depth, body_rows, edge):
    c = Canvas(16, height)
    x1, yf = drive_box(c, 0, height - 1 - body_rows - depth, 16 - depth, body_rows,
                       depth, SILVER, (224, 224, 224), GREY, edge)
    c.rect(x1 - 3, yf + body_rows - 3, x1 - 2, yf + body_rows - 3, LED)
    c.rect(2, yf + body_rows - 3, 5, yf + body_rows - 3, DARK_GREY)
    return c


def draw_floppy_plain():
    c = Canvas(16, 11)
    x1, yf = drive_box(c, 0, 1, 13, 6, 3, SILVER, (224, 224, 224), GREY)
    c.rect(2, yf + 2, x1 - 2, yf + 2, BLACK)  # the slot
    c.rect(2, yf + 3, x1 - 2, yf + 3, WHITE)
    c.rect(x1 - 3, yf + 4, x1 - 2, yf + 4, DARK_GREY)  # the eject button
    return c


DISKETTE = [  # a 3.5 inch diskette with its metal shutter and label
    "kkkkkkkkkkkkkk.",
    "kbbsssssssbbbbk",
    "kbbsssssdsbbbbk",
    "kbbsssssdsbbbbk",
    "kbbsssssssbbbbk",
    "kbbbbbbbbbbbbbk",
    "kbwwwwwwwwwwwbk",
    "kbwwwwwwwwwwwbk",
    "kbwpppppppppwbk",
    "kbwwwwwwwwwwwbk",
    "kbwpppppppwwwbk",
    "kbwwwwwwwwwwwbk",
    "kkkkkkkkkkkkkkk",
]


def draw_floppy_95():
    c = Canvas(16, 14)
    c.pattern(0, 0, DISKETTE, {"k": BLACK, "b": (40, 40, 120), "s": SILVER, "d": DARK_GREY,
                               "w": WHITE, "p": (100, 100, 200)})
    return c


def draw_cdrom(height, box_rows, radius):
    c = Canvas(16, height)
    drive_box(c, 0, height - 1 - box_rows - 2, 14, box_rows, 2, SILVER, (224, 224, 224), GREY)
    disc(c, 8.0, radius + 0.5, radius)
    return c


def draw_network(height, box_rows):
    c = Canvas(16, height)
    x1, yf = drive_box(c, 1, 0, 12, box_rows, 2, SILVER, (224, 224, 224), GREY)
    c.rect(x1 - 3, yf + box_rows - 3, x1 - 2, yf + box_rows - 3, LED)
    # The cable from under the drive down to the network line.
    cable = (0, 80, 200)
    c.rect(6, yf + box_rows, 7, height - 3, cable)
    c.rect(1, height - 2, 14, height - 2, BLACK)
    c.rect(5, height - 3, 8, height - 3, DARK_GREY)
    return c


def draw_ram(height):
    c = Canvas(16, height)
    body_rows = height - 5
    chip(c, 1, 1, 14, body_rows, (40, 40, 48), SILVER, GREY)
    return c


def folder_and_drive_pictures():
    """Every picture by its resource name."""
    pictures = {}
    for suffix, height, colours in [("", 15, FOLDER_PLAIN), ("95", 14, FOLDER_95)]:
        pictures["NFC_CLOSEDFOLDER" + suffix] = draw_folder(height, CLOSED_FOLDER, colours)
        pictures["NFC_OPENFOLDER" + suffix] = draw_folder(height, OPEN_FOLDER, colours)
        pictures["NFC_CURRENTFOLDER" + suffix] = draw_folder(height, OPEN_FOLDER, colours, True)
    pictures["NFC_HARD"] = draw_hard(11, 3, 6, BLACK)
    pictures["NFC_FLOPPY"] = draw_floppy_plain()
    pictures["NFC_CDROM"] = draw_cdrom(11, 3, 4.5)
    pictures["NFC_NETWORK"] = draw_network(11, 5)
    pictures["NFC_RAM"] = draw_ram(11)
    pictures["NFC_HARD95"] = draw_hard(14, 3, 9, DARK_GREY)
    pictures["NFC_FLOPPY95"] = draw_floppy_95()
    pictures["NFC_CDROM95"] = draw_cdrom(15, 4, 6.5)
    pictures["NFC_NETWORK95"] = draw_network(15, 7)
    pictures["NFC_RAM95"] = draw_ram(14)
    return pictures


def save_folder_and_drive_pictures():
    folder = OUT / "nfc"
    folder.mkdir(exist_ok=True)
    for name, c in folder_and_drive_pictures().items():
        drawn = {p for row in c.px for p in row if p is not CLEAR}
        assert OLIVE not in drawn, name  # the transparent colour must stay unique
        assert c.px[c.height - 1][0] is CLEAR, name  # the bottom-left pixel gives the key
        c.paletted(OLIVE)[0].save(folder / (name + ".bmp"))


def main():
    save_icon()
    draw_logo().paletted()[0].save(OUT / "logo.bmp")
    draw_key().rgb().save(OUT / "key.jpg", quality=90, subsampling=0)
    draw_glyph_strip(CHECK, (0, 100, 0), (0, 170, 40)).paletted()[0].save(OUT / "check.bmp")
    draw_glyph_strip(CROSS, (130, 0, 0), (220, 30, 30)).paletted()[0].save(OUT / "cross.bmp")
    save_folder_and_drive_pictures()


if __name__ == "__main__":
    main()
