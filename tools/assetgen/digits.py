"""Digit strips of the number labels: one row of equal cells per label style."""

import os

from assetgen import common

P = common.PALETTE
WHITE = P["white"]

DIGITS = "0123456789"
DIGITS_CLOCK = DIGITS + ":"
DOT_SLASH_DIGITS = "./" + DIGITS

# Looks: fill colours (top, bottom) for two-tone shading, and the outline width as a fraction of
# the glyph size (0 for none). Strips that the game tints (coins yellow, prices yellow) must stay
# white, since a tint multiplies the picture's colours.
PLAIN = {"top": WHITE, "bottom": WHITE, "outline": 0.0}
OUTLINED = {"top": WHITE, "bottom": WHITE, "outline": 0.07}
BRICK = {"top": WHITE, "bottom": WHITE, "outline": 0.1}
HUD_BIG = {"top": WHITE, "bottom": P["light"], "outline": 0.07}


def coloured(colour):
    return {"top": common.shade(colour, 1.25), "bottom": colour, "outline": 0.08}


# (image, cell width, cell height, characters, look); the two number styles that share
# "number/num0.png" appear once.
STRIPS = [
    ("effe/combonum.png", 56, 66, DIGITS_CLOCK, coloured(P["orange"])),
    ("effe/levelnum.png", 44, 60, DIGITS, coloured(P["cyan"])),
    ("number/num0.png", 13, 19, DOT_SLASH_DIGITS, PLAIN),
    ("number/number0.png", 29, 39, DIGITS, OUTLINED),
    ("num/number4.png", 45, 62, DIGITS, coloured(P["yellow"])),
    ("qd/SZ_1.png", 20, 24, DIGITS, OUTLINED),
    ("qd/SZ_2.png", 20, 24, DIGITS, coloured(P["lime"])),
    ("number/f007.png", 31, 36, DIGITS, coloured(P["green"])),
    ("number/num1.png", 40, 53, DIGITS, HUD_BIG),
    ("number/num2.png", 20, 27, DIGITS, BRICK),
    ("number/num3.png", 20, 27, DIGITS, OUTLINED),
    ("number/xxxx.png", 15, 20, DOT_SLASH_DIGITS, PLAIN),
    ("number/num_100.png", 20, 30, DIGITS, OUTLINED),
    ("number/shuzi.png", 8, 13, DIGITS_CLOCK, PLAIN),
    ("number/num0112.png", 12, 21, DIGITS_CLOCK, PLAIN),
    ("number/num100.png", 44, 54, DIGITS_CLOCK, HUD_BIG),
]

BOLD = 0.23  # pen width as a fraction of the cap height
MAX_STRETCH = 1.3  # wide cells widen the digits up to this much rather than leave them thin
SS = 8


def fit(cell_w, cell_h, look):
    """Glyph size, pen width, outline width and stretch that fill a cell of this size."""
    mx = max(0.8, cell_w * 0.05)
    my = max(0.5, cell_h * 0.06)
    avail_w = cell_w - 2 * mx
    avail_h = cell_h - 2 * my
    k = BOLD
    o = look["outline"]
    size = avail_h / (1 + k + 2 * o)
    natural_w = size * (0.62 + k + 2 * o)
    if natural_w > avail_w:
        size *= avail_w / natural_w
    stroke = size * k
    outline = size * o
    if o > 0:
        outline = max(outline, 1.0)
    room = avail_w - stroke - 2 * outline
    stretch = max(1.0, min(MAX_STRETCH, room / (0.62 * size)))
    return size, stroke, outline, stretch


def draw_strip(chars, cell_w, cell_h, look):
    size, stroke, outline, stretch = fit(cell_w, cell_h, look)
    width = cell_w * len(chars)
    ink_h = size + stroke
    top = (cell_h - ink_h) / 2.0 + stroke / 2.0  # cap-top centre line, vertically centred
    outline_layer = common.Canvas(width, cell_h, SS)
    fill_layer = common.Canvas(width, cell_h, SS)
    for i, ch in enumerate(chars):
        gw = common.GLYPHS[ch].width * size * stretch
        x = i * cell_w + (cell_w - gw) / 2.0
        if outline > 0:
            common.draw_glyph(outline_layer, ch, x, top, size, stroke + 2 * outline,
                              common.rgba(P["outline"]), stretch)
        common.draw_glyph(fill_layer, ch, x, top, size, stroke, (255, 255, 255, 255), stretch)
    # Two-tone: the lower part of each glyph takes the darker partner colour.
    split = int(round((top + size * 0.55) * SS))
    tone = common.Canvas(width, cell_h, SS)
    tone.rect((0, 0, width, cell_h), common.rgba(look["top"]))
    tone.draw.rectangle([0, split, width * SS, cell_h * SS], fill=common.rgba(look["bottom"]))
    tone.clip(fill_layer)
    outline_layer.put(tone)
    return outline_layer.result()


def generate(out_dir):
    written = []
    for name, cw, ch, chars, look in STRIPS:
        img = draw_strip(chars, cw, ch, look)
        assert img.size == (cw * len(chars), ch), name
        written.append(common.save_png(img, os.path.join(out_dir, name)))
    return written
