"""The HUD bitmap font: fonts/hud.png (glyph sheet) and fonts/hud.fnt (its layout)."""

import math
import os

from assetgen import common

P = common.PALETTE
LINE_HEIGHT = 28
CAP_TOP = 5  # cap-top centre line below the top of the line
CAP = 18.0  # cap height between centre lines, pixels
STROKE = 3.8
OUTLINE = 1.2  # a thin dark edge keeps white text readable over bright pictures
SPACING = 2.0
SHEET_W = 256
PAD = 2
SS = 8


def render_glyph(ch):
    """(picture or None, xoffset, yoffset, xadvance) of one character."""
    glyph = common.GLYPHS[ch]
    advance = int(round(glyph.width * CAP + STROKE + SPACING))
    if not glyph.strokes:
        return None, 0, 0, advance
    margin = 1 + OUTLINE
    w = int(math.ceil(glyph.width * CAP + STROKE + 2 * margin))
    h = LINE_HEIGHT + 6
    cv = common.Canvas(w, h, SS)
    x0 = margin + STROKE / 2.0
    common.draw_glyph(cv, ch, x0, CAP_TOP, CAP, STROKE + 2 * OUTLINE,
                      common.rgba(P["outline"], 200))
    common.draw_glyph(cv, ch, x0, CAP_TOP, CAP, STROKE, common.rgba(P["white"]))
    img = cv.result()
    left, top, right, bottom = img.getbbox()
    img = img.crop((left, top, right, bottom))
    return img, int(left - margin), int(top), advance


def pack(glyphs):
    """Shelf-pack the glyph pictures, tallest first; returns {char: (x, y)} and sheet height."""
    order = sorted((c for c in glyphs if glyphs[c][0] is not None),
                   key=lambda c: (-glyphs[c][0].height, ord(c)))
    pos = {}
    x = y = PAD
    shelf = 0
    for c in order:
        img = glyphs[c][0]
        if x + img.width + PAD > SHEET_W:
            x = PAD
            y += shelf + PAD
            shelf = 0
        pos[c] = (x, y)
        x += img.width + PAD
        shelf = max(shelf, img.height)
    used = y + shelf + PAD
    height = 1
    while height < used:
        height *= 2
    return pos, height


def generate(out_dir):
    chars = sorted(common.GLYPHS, key=ord)
    glyphs = {c: render_glyph(c) for c in chars}
    pos, sheet_h = pack(glyphs)
    sheet = common.Canvas(SHEET_W, sheet_h, 1).img
    lines = [
        'info face="hud" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 '
        "aa=1 padding=0,0,0,0 spacing=%d,%d" % (LINE_HEIGHT, PAD, PAD),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1"
        % (LINE_HEIGHT, int(round(CAP_TOP + CAP)), SHEET_W, sheet_h),
        'page id=0 file="hud.png"',
        "chars count=%d" % len(chars),
    ]
    for c in chars:
        img, xoff, yoff, adv = glyphs[c]
        if img is None:
            x = y = w = h = 0
        else:
            x, y = pos[c]
            w, h = img.size
            sheet.alpha_composite(img, (x, y))
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d "
                     "xadvance=%d page=0" % (ord(c), x, y, w, h, xoff, yoff, adv))
    return [
        common.save_png(sheet, os.path.join(out_dir, "fonts", "hud.png")),
        common.write_text(os.path.join(out_dir, "fonts", "hud.fnt"), "\n".join(lines) + "\n"),
    ]
