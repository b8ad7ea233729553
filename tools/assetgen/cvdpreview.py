"""The colour-blind check sheet: bricks at each damage step and the items, in the default and
the colour-blind look, as seen with full colour, deuteranopia and protanopia.

No generate(): `gen_assets.py --cvd-preview FILE` draws it on demand from the generator's own
pictures, so it never goes stale. The vision filters are the full-severity matrices of Machado,
Oliveira and Fernandes (2009), applied in linear light.
"""

import os

from PIL import Image

from assetgen import animations, common, kinds

P = common.PALETTE
CELL = 84  # one brick cell of the sheet, in sheet pixels at scale 1
SCALE = 2
GAP = 16
LABEL_H = 26

FILTERS = [
    ("FULL COLOUR", None),
    ("DEUTERANOPIA", ((0.367322, 0.860646, -0.227968),
                      (0.280085, 0.672501, 0.047413),
                      (-0.011820, 0.042940, 0.968881))),
    ("PROTANOPIA", ((0.152286, 1.052583, -0.204868),
                    (0.114503, 0.786281, 0.099216),
                    (-0.003882, -0.048116, 1.051998))),
]


def _to_linear(v):
    c = v / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def _to_srgb(c):
    c = min(1.0, max(0.0, c))
    v = c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    return int(round(v * 255))


def simulate(img, matrix):
    """The picture as seen through `matrix` (None: unchanged). Alpha is kept."""
    if matrix is None:
        return img.copy()
    lin = [_to_linear(v) for v in range(256)]
    cache = {}
    out = Image.new("RGBA", img.size)
    src = img.convert("RGBA").load()
    dst = out.load()
    for y in range(img.size[1]):
        for x in range(img.size[0]):
            r, g, b, a = src[x, y]
            key = (r, g, b)
            if key not in cache:
                lr, lg, lb = lin[r], lin[g], lin[b]
                cache[key] = tuple(_to_srgb(m[0] * lr + m[1] * lg + m[2] * lb) for m in matrix)
            dst[x, y] = cache[key] + (a,)
    return out


def _row_pictures(marked):
    rows = []
    for kind in (0, 2):
        rows.append([animations.block_body_picture(kind, step, marked) for step in range(5)])
    rows.append([animations.block_body_picture(kind, 0, marked) for kind in kinds.ITEM_IDS])
    return rows


def _text(sheet, text, x, y):
    w = int(common.text_width(text, 11.0, 2.0, 1.2)) + 8
    cv = common.Canvas(w, LABEL_H, 4)
    common.draw_text(cv, text, 2, 6, 11.0, 2.0, common.rgba(P["light"]), 1.2)
    sheet.alpha_composite(cv.result(), (x, y))


def panel(marked):
    """Three rows of five cells on the field's colour: squares, triangles, items."""
    rows = _row_pictures(marked)
    img = Image.new("RGBA", (5 * CELL, len(rows) * CELL), common.rgba(P["navy"]))
    for r, pictures in enumerate(rows):
        for c, pic in enumerate(pictures):
            img.alpha_composite(pic, (c * CELL + (CELL - pic.width) // 2,
                                      r * CELL + (CELL - pic.height) // 2))
    return img.resize((img.width * SCALE, img.height * SCALE), Image.LANCZOS)


def sheet(out_file):
    looks = [("DEFAULT LOOK", panel(False)), ("COLOUR-BLIND LOOK", panel(True))]
    pw, ph = looks[0][1].size
    width = GAP + len(looks) * (pw + GAP) + 120
    height = GAP + len(FILTERS) * (ph + LABEL_H + GAP) + LABEL_H
    out = Image.new("RGBA", (width, height), common.rgba(P["navy_deep"]))
    for i, (title, _) in enumerate(looks):
        _text(out, title, 120 + GAP + i * (pw + GAP), GAP // 2)
    for f, (name, matrix) in enumerate(FILTERS):
        y = GAP + LABEL_H + f * (ph + LABEL_H + GAP)
        _text(out, name, 4, y + ph // 2 - LABEL_H // 2)
        for i, (_, img) in enumerate(looks):
            out.alpha_composite(simulate(img, matrix), (120 + GAP + i * (pw + GAP), y))
    os.makedirs(os.path.dirname(out_file) or ".", exist_ok=True)
    common.save_png(out, out_file)
    return out_file
