"""Contact sheet: every PNG under an assets folder pasted on one picture, with name and size."""

import os

from PIL import Image

from assetgen import common

P = common.PALETTE
TILE_W = 260
BOX = 230  # pictures larger than this are shrunk to fit; small ones are enlarged
LABEL_H = 34
COLUMNS = 6
GAP = 8


def find_pngs(root):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(".png"):
                found.append(os.path.join(folder, name))
    return sorted(found, key=lambda p: os.path.relpath(p, root))


def fit(img):
    w, h = img.size
    if max(w, h) > BOX:
        k = BOX / float(max(w, h))
        return img.resize((max(1, int(w * k)), max(1, int(h * k))), Image.LANCZOS)
    k = 1
    while max(w, h) * (k + 1) <= BOX and k < 4 and max(w, h) * k < 80:
        k += 1
    if k > 1:
        return img.resize((w * k, h * k), Image.NEAREST)
    return img


def label(lines):
    cv = common.Canvas(TILE_W, LABEL_H, 4)
    for i, text in enumerate(lines):
        common.draw_text(cv, text, 4, 4 + i * 15, 9.0, 1.6, common.rgba(P["light"]), 1.0)
    return cv.result()


def contact_sheet(root, out_file):
    paths = [p for p in find_pngs(root) if os.path.abspath(p) != os.path.abspath(out_file)]
    rows = (len(paths) + COLUMNS - 1) // COLUMNS
    tile_h = BOX + LABEL_H + GAP
    sheet = Image.new("RGBA", (COLUMNS * (TILE_W + GAP) + GAP, max(1, rows) * tile_h + GAP),
                      common.rgba(P["navy_deep"]))
    for i, path in enumerate(paths):
        col, row = i % COLUMNS, i // COLUMNS
        x0 = GAP + col * (TILE_W + GAP)
        y0 = GAP + row * tile_h
        tile = Image.new("RGBA", (TILE_W, BOX), common.rgba(P["navy"]))
        with Image.open(path) as src:
            img = src.convert("RGBA")
        shown = fit(img)
        tile.alpha_composite(shown, ((TILE_W - shown.width) // 2, (BOX - shown.height) // 2))
        sheet.alpha_composite(tile, (x0, y0))
        name = os.path.relpath(path, root).replace(os.sep, "/")
        text = [name if len(name) <= 34 else "..." + name[-31:], "%dx%d" % img.size]
        text = ["".join(c if c in common.GLYPHS else "?" for c in t) for t in text]
        sheet.alpha_composite(label(text), (x0, y0 + BOX))
    os.makedirs(os.path.dirname(out_file) or ".", exist_ok=True)
    sheet.save(out_file)
    return len(paths)
