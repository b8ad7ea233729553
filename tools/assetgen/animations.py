"""Skeletal animations: the ten heroes, the block and the hint (sheet PNG, plist, ExportJson).

Every animation is a sheet of part pictures plus a description of bones and key-framed
movements (docs/asset-formats.md). Pictures are drawn with the shared canvas and palette; the
output is byte-identical from run to run.
"""

import json
import math
import os

from assetgen import kinds
from assetgen.common import (PALETTE, Canvas, arc, draw_text, save_png, shade, text_width,
                             write_text)

FPS = 60
PAD = 2  # transparent pixels between frames of a sheet, so filtering never bleeds
OUTLINE = PALETTE["outline"]


# ---------------------------------------------------------------------------------------------
# Sheets and descriptions.


def pack(frames, max_width):
    """Shelf-pack (name, picture) pairs; returns the sheet picture and name -> (x, y, w, h)."""
    order = sorted(frames, key=lambda f: (-f[1].size[1], f[0]))
    rects = {}
    x = y = shelf = 0
    width = 0
    for name, img in order:
        w, h = img.size
        if x > 0 and x + w + PAD > max_width:
            x, y, shelf = 0, y + shelf + PAD, 0
        rects[name] = (x, y, w, h)
        x += w + PAD
        shelf = max(shelf, h)
        width = max(width, x - PAD)
    height = y + shelf
    sheet = Canvas(width, height, ss=1).img
    pictures = dict(frames)
    for name, (fx, fy, _, _) in rects.items():
        sheet.paste(pictures[name], (fx, fy))
    return sheet, rects


def plist_text(rects, texture_name, size):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>",
             "    <key>frames</key>", "    <dict>"]
    for name in sorted(rects):
        x, y, w, h = rects[name]
        lines += [
            "        <key>%s</key>" % name,
            "        <dict>",
            "            <key>frame</key>",
            "            <string>{{%d,%d},{%d,%d}}</string>" % (x, y, w, h),
            "            <key>offset</key>",
            "            <string>{0,0}</string>",
            "            <key>rotated</key>",
            "            <false/>",
            "            <key>sourceSize</key>",
            "            <string>{%d,%d}</string>" % (w, h),
            "        </dict>",
        ]
    lines += [
        "    </dict>",
        "    <key>metadata</key>",
        "    <dict>",
        "        <key>format</key>",
        "        <integer>2</integer>",
        "        <key>size</key>",
        "        <string>{%d,%d}</string>" % size,
        "        <key>textureFileName</key>",
        "        <string>%s</string>" % texture_name,
        "    </dict>",
        "</dict>",
        "</plist>",
        "",
    ]
    return "\n".join(lines)


def _clean(value):
    """Round floats so the JSON text does not depend on the last bits of a computation."""
    if isinstance(value, float):
        r = round(value, 3)
        return int(r) if r == int(r) else r
    if isinstance(value, dict):
        return {k: _clean(v) for k, v in value.items()}
    if isinstance(value, list):
        return [_clean(v) for v in value]
    return value


def bone(name, x=0.0, y=0.0, displays=(), parent="", z=0, anchor=(0.5, 0.5), rotation=0.0):
    b = {"name": name, "parent": parent, "x": x, "y": y, "rotation": rotation, "scaleX": 1,
         "scaleY": 1, "z": z, "displays": list(displays)}
    if tuple(anchor) != (0.5, 0.5):
        b["displayAnchor"] = list(anchor)
    return b


def key(frame, **values):
    """One key frame; `scale` sets both scales, `color` is an (r, g, b) tuple."""
    f = {"frame": frame}
    scale = values.pop("scale", None)
    if scale is not None:
        values.setdefault("scaleX", scale)
        values.setdefault("scaleY", scale)
    if "color" in values:
        values["color"] = list(values["color"])
    f.update(values)
    return f


def movement(name, duration, loop, blend, bones):
    return {"name": name, "duration": duration, "loop": loop, "blend": blend,
            "bones": [{"name": n, "frames": frames} for n, frames in bones]}


def write_animation(out_dir, folder, sheet_base, json_name, armature, movements, frames,
                    max_width=512):
    """Writes folder/sheet_base.png, .plist and folder/json_name.ExportJson; returns paths."""
    sheet, rects = pack(frames, max_width)
    png = os.path.join(out_dir, folder, sheet_base + ".png")
    plist = os.path.join(out_dir, folder, sheet_base + ".plist")
    desc = os.path.join(out_dir, folder, json_name + ".ExportJson")
    save_png(sheet, png)
    write_text(plist, plist_text(rects, sheet_base + ".png", sheet.size))
    doc = {"format_version": 1, "fps": FPS, "armatures": [armature],
           "animations": [{"name": armature["name"], "movements": movements}]}
    write_text(desc, json.dumps(_clean(doc), indent=1) + "\n")
    return [png, plist, desc]


# ---------------------------------------------------------------------------------------------
# Shapes shared by several pictures.


def disc_item(size, color, draw_symbol):
    """A round item: dark outline, flat disc, lighter upper cap, then its white symbol."""
    c = Canvas(size, size)
    r = size / 2.0
    c.circle(r, r, r - 0.5, OUTLINE)
    c.circle(r, r, r - 2.5, color)
    hi = c.layer()
    hi.ellipse((r - (r - 7), 5, r + (r - 7), r), shade(color, 1.35))
    mask = c.layer()
    mask.circle(r, r, r - 2.5, (255, 255, 255, 255))
    hi.clip(mask)
    c.put(hi, 150)
    draw_symbol(c, r)
    return c.result()


def double_arrow(c, points, width, fill):
    """A shaft between two points with an arrow head at each end."""
    (x0, y0), (x1, y1) = points
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    px, py = -uy, ux
    head = width * 1.9
    c.stroke([(x0 + ux * head * 0.6, y0 + uy * head * 0.6),
              (x1 - ux * head * 0.6, y1 - uy * head * 0.6)], width, fill)
    for (tx, ty), s in (((x0, y0), 1), ((x1, y1), -1)):
        bx, by = tx + ux * head * s * 1.1, ty + uy * head * s * 1.1
        c.polygon([(tx, ty), (bx + px * head, by + py * head), (bx - px * head, by - py * head)],
                  fill)


def star_points(cx, cy, r_out, r_in, n=5, turn=-90.0):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(turn + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def outlined_text(text, size, stroke, fill, outline, spacing, margin=3):
    """A picture of one line of stroke-font text with a dark outline around the run."""
    w = text_width(text, size, stroke, spacing) + 2 * (outline + margin)
    h = size * 1.25 + stroke + 2 * (outline + margin)
    c = Canvas(int(math.ceil(w)), int(math.ceil(h)))
    draw_text(c, text, outline + margin, outline + margin + stroke / 2.0, size, stroke, fill,
              spacing, outline=outline, outline_fill=OUTLINE)
    return c.result()


# ---------------------------------------------------------------------------------------------
# Heroes.

HERO_SIZE = (70, 100)

# Per hero: clothes, hat style, hat colour, trim colour, skin.
SKINS = [(255, 214, 180), (240, 190, 140), (198, 140, 96), (150, 100, 70)]
HEROES = [
    (PALETTE["red"], "cap", PALETTE["blue"], PALETTE["yellow"], SKINS[0]),
    (PALETTE["orange"], "beanie", PALETTE["teal"], PALETTE["white"], SKINS[1]),
    (PALETTE["purple"], "crown", PALETTE["yellow"], PALETTE["red"], SKINS[0]),
    (PALETTE["green"], "tophat", PALETTE["black"], PALETTE["red"], SKINS[2]),
    (PALETTE["blue"], "wizard", PALETTE["purple"], PALETTE["yellow"], SKINS[1]),
    (PALETTE["pink"], "bunny", PALETTE["white"], PALETTE["pink"], SKINS[0]),
    (PALETTE["yellow"], "propeller", PALETTE["cyan"], PALETTE["red"], SKINS[3]),
    (PALETTE["teal"], "beret", PALETTE["red"], PALETTE["white"], SKINS[1]),
    (PALETTE["cyan"], "viking", PALETTE["grey"], PALETTE["white"], SKINS[2]),
    (PALETTE["lime"], "cat", PALETTE["orange"], PALETTE["pink"], SKINS[0]),
]


def hero_leg(color):
    c = Canvas(12, 26)
    c.rounded_rect((1, 0, 11, 24), 4, OUTLINE)
    c.rounded_rect((2.5, 0, 9.5, 22.5), 3, shade(color, 0.55))
    c.rounded_rect((0, 17, 12, 26), 4, OUTLINE)  # shoe
    c.rounded_rect((1.5, 18.5, 10.5, 24.5), 3, PALETTE["white"])
    return c.result()


def hero_body(color, trim):
    c = Canvas(36, 32)
    c.rounded_rect((0, 0, 36, 32), 11, OUTLINE)
    c.rounded_rect((2, 2, 34, 30), 9.5, color)
    c.rounded_rect((5, 3.5, 31, 10), 4, shade(color, 1.25))
    c.rect((2, 21, 34, 25), trim)  # belt
    c.rounded_rect((15, 20, 21, 26), 1.5, OUTLINE)
    c.rounded_rect((16, 21, 20, 25), 1, shade(trim, 1.2))
    return c.result()


def hero_arm(color, skin):
    c = Canvas(11, 24)
    c.rounded_rect((1, 0, 10, 19), 4.5, OUTLINE)
    c.rounded_rect((2.5, 1.5, 8.5, 17.5), 3, color)
    c.circle(5.5, 18.5, 5.5, OUTLINE)
    c.circle(5.5, 18.5, 4, skin)
    return c.result()


def hero_head(skin):
    c = Canvas(46, 42)
    c.ellipse((0, 0, 46, 42), OUTLINE)
    c.ellipse((2, 2, 44, 40), skin)
    c.ellipse((7, 4, 39, 14), shade(skin, 1.2))
    for ex in (15, 31):
        c.ellipse((ex - 4.5, 17, ex + 4.5, 28), OUTLINE)
        c.circle(ex + 1.3, 20.2, 1.8, PALETTE["white"])
    for bx in (9, 37):
        c.ellipse((bx - 4, 27, bx + 4, 31.5), (255, 140, 160, 255))
    c.stroke(arc(23, 28.5, 4.5, 3.5, 20, 160), 1.8, OUTLINE)
    return c.result()


def hero_hat(style, color, trim):
    """A hat picture; its bottom edge sits on the top of the head."""
    w, h = 50, 34
    c = Canvas(w, h)
    cx = w / 2.0
    base = h - 6  # where the brim meets the head
    o = OUTLINE
    if style == "cap":
        c.ellipse((6, base - 18, 44, base + 8), o)
        c.ellipse((8, base - 16, 42, base + 6), color)
        c.rect((4, base - 1, 46, base + 6), (0, 0, 0, 0))
        c.rounded_rect((6, base - 3, 49, base + 3), 3, o)
        c.rounded_rect((7.5, base - 1.5, 47.5, base + 1.5), 1.5, shade(color, 0.75))
        c.circle(cx, base - 16, 3, o)
        c.circle(cx, base - 16, 1.8, trim)
    elif style == "beanie":
        c.ellipse((7, base - 20, 43, base + 8), o)
        c.ellipse((9, base - 18, 41, base + 6), color)
        c.rect((5, base + 1, 45, base + 8), (0, 0, 0, 0))
        c.rounded_rect((6, base - 4, 44, base + 4), 4, o)
        c.rounded_rect((7.5, base - 2.5, 42.5, base + 2.5), 2.5, trim)
        c.circle(cx, base - 21, 5.5, o)
        c.circle(cx, base - 21, 4, trim)
    elif style == "crown":
        pts = [(9, base + 2), (9, base - 16), (17, base - 8), (cx, base - 22), (33, base - 8),
               (41, base - 16), (41, base + 2)]
        c.polygon(pts, o)
        inner = [(11, base), (11, base - 11), (17, base - 4.5), (cx, base - 17.5),
                 (33, base - 4.5), (39, base - 11), (39, base)]
        c.polygon(inner, color)
        c.circle(cx, base - 4, 2.6, trim)
        c.circle(16, base - 2, 1.8, PALETTE["cyan"])
        c.circle(34, base - 2, 1.8, PALETTE["cyan"])
    elif style == "tophat":
        c.rounded_rect((13, base - 26, 37, base + 1), 3, o)
        c.rounded_rect((15, base - 24, 35, base), 2, color)
        c.rect((15, base - 8, 35, base - 4), trim)
        c.rounded_rect((5, base - 2, 45, base + 4), 3, o)
        c.rounded_rect((6.5, base - 0.5, 43.5, base + 2.5), 1.5, color)
    elif style == "wizard":
        c.polygon([(8, base + 3), (cx + 4, base - 28), (42, base + 3)], o)
        c.polygon([(11, base + 1), (cx + 3.5, base - 24.5), (39, base + 1)], color)
        c.polygon(star_points(cx + 1, base - 7, 5, 2.2), trim)
        c.rounded_rect((4, base - 1, 46, base + 5), 3, o)
        c.rounded_rect((5.5, base + 0.5, 44.5, base + 3.5), 1.5, shade(color, 0.8))
    elif style == "bunny":
        for ex, tilt in ((16, -4), (34, 4)):
            c.ellipse((ex - 6 + tilt, 0, ex + 6 + tilt, base + 6), o)
            c.ellipse((ex - 4.3 + tilt, 1.8, ex + 4.3 + tilt, base + 4), color)
            c.ellipse((ex - 2 + tilt, 6, ex + 2 + tilt, base), trim)
        c.rounded_rect((8, base - 1, 42, base + 5), 3, o)
        c.rounded_rect((9.5, base + 0.5, 40.5, base + 3.5), 1.5, trim)
    elif style == "propeller":
        c.ellipse((9, base - 15, 41, base + 8), o)
        c.ellipse((11, base - 13, 39, base + 6), color)
        c.rect((5, base + 1, 45, base + 8), (0, 0, 0, 0))
        c.rect((11, base - 5, 39, base - 1), trim)
        c.stroke([(cx, base - 13), (cx, base - 20)], 3.4, o)
        c.stroke([(cx, base - 13), (cx, base - 20)], 1.6, PALETTE["grey"])
        c.ellipse((cx - 14, base - 23, cx - 1, base - 17.5), o)
        c.ellipse((cx - 13, base - 22, cx - 2, base - 18.5), PALETTE["red"])
        c.ellipse((cx + 1, base - 23, cx + 14, base - 17.5), o)
        c.ellipse((cx + 2, base - 22, cx + 13, base - 18.5), PALETTE["yellow"])
        c.circle(cx, base - 20, 2.2, o)
    elif style == "beret":
        c.ellipse((4, base - 15, 44, base + 4), o)
        c.ellipse((6, base - 13, 42, base + 2), color)
        c.ellipse((10, base - 12, 30, base - 6), shade(color, 1.3))
        c.stroke([(cx + 2, base - 14), (cx + 4, base - 19)], 2.6, o)
        c.stroke([(cx + 2, base - 14), (cx + 4, base - 19)], 1.2, color)
    elif style == "viking":
        for side in (-1, 1):
            hx = cx + side * 17
            horn = [(hx, base - 6), (hx + side * 6, base - 14), (hx + side * 7, base - 24),
                    (hx + side * 2, base - 14), (hx - side * 3, base - 9)]
            c.polygon([(x + side * 1.2, y) for x, y in horn], o)
            c.polygon(horn, trim)
        c.ellipse((8, base - 18, 42, base + 10), o)
        c.ellipse((10, base - 16, 40, base + 8), color)
        c.rect((6, base + 2, 44, base + 10), (0, 0, 0, 0))
        c.rounded_rect((7, base - 3, 43, base + 3), 3, o)
        c.rounded_rect((8.5, base - 1.5, 41.5, base + 1.5), 1.5, shade(color, 0.8))
        c.circle(cx, base - 9, 2.2, PALETTE["yellow"])
    elif style == "cat":
        for side in (-1, 1):
            ex = cx + side * 12
            c.polygon([(ex - 8, base + 4), (ex + side * 3, base - 16), (ex + 8, base + 4)], o)
            c.polygon([(ex - 5.5, base + 2), (ex + side * 2.6, base - 12), (ex + 5.5, base + 2)],
                      color)
            c.polygon([(ex - 2.5, base + 1), (ex + side * 1.6, base - 6), (ex + 2.5, base + 1)],
                      trim)
    return c.result()


def hero_headset():
    """The headset: a band over the head with an ear cup on each side and a small microphone."""
    w, h = 56, 40
    c = Canvas(w, h)
    band = arc(w / 2.0, 25, 23.5, 21, 200, 340)
    c.stroke(band, 5.5, OUTLINE)
    c.stroke(band, 2.8, PALETTE["grey"])
    for x in (6, w - 6):
        c.rounded_rect((x - 6, 18, x + 6, 36), 5, OUTLINE)
        c.rounded_rect((x - 4.3, 19.7, x + 4.3, 34.3), 3.5, PALETTE["cyan"])
    c.stroke([(w - 8, 33), (w - 16, 38.5), (w - 22, 38.5)], 3.4, OUTLINE)
    c.stroke([(w - 8, 33), (w - 16, 38.5), (w - 22, 38.5)], 1.6, PALETTE["grey"])
    c.circle(w - 22, 38.5, 2.3, PALETTE["red"])
    return c.result()


def hero_badge(trim):
    c = Canvas(14, 14)
    c.polygon(star_points(7, 7.6, 7, 3.2), OUTLINE)
    c.polygon(star_points(7, 7.6, 5.2, 2.3), trim)
    return c.result()


def hero_files(out_dir, hero_id):
    clothes, hat_style, hat_color, trim, skin = HEROES[hero_id]
    p = "hero_%d_" % hero_id
    frames = [
        (p + "leg.png", hero_leg(clothes)),
        (p + "body.png", hero_body(clothes, trim)),
        (p + "arm.png", hero_arm(clothes, skin)),
        (p + "head.png", hero_head(skin)),
        (p + "hat.png", hero_hat(hat_style, hat_color, trim)),
        (p + "erji.png", hero_headset()),
        (p + "badge.png", hero_badge(trim)),
    ]
    # Bone space: origin between the feet, y up. The head is parented to the body so that
    # breathing and running carry head, hat and headset along.
    bones = [
        bone("legL", -8, 23, [p + "leg.png"], z=0, anchor=(0.5, 0.95)),
        bone("legR", 8, 23, [p + "leg.png"], z=1, anchor=(0.5, 0.95)),
        bone("body", 0, 20, [p + "body.png"], z=2, anchor=(0.5, 0.0)),
        bone("armL", -15, 25, [p + "arm.png"], parent="body", z=-1, anchor=(0.5, 0.92)),
        bone("armR", 15, 25, [p + "arm.png"], parent="body", z=-1, anchor=(0.5, 0.92)),
        bone("Layer6", 0, 15, [p + "badge.png"], parent="body", z=1),
        bone("head", 0, 27, [p + "head.png"], parent="body", z=2, anchor=(0.5, 0.0)),
        bone("hat", 0, 33, [p + "hat.png"], parent="head", z=2, anchor=(0.5, 0.18)),
        bone("erji", 0, 21, [p + "erji.png"], parent="head", z=1),
    ]
    armature = {"name": "hero_%d" % hero_id, "size": list(HERO_SIZE), "anchor": [0.5, 0.0],
                "bones": bones}
    stand = movement("stand", 60, True, 6, [
        ("body", [key(0), key(30, y=-0.8, scaleY=0.965, scaleX=1.02), key(60)]),
        ("head", [key(0), key(30, y=0.6, rotation=2), key(60)]),
        ("armL", [key(0, rotation=8), key(30, rotation=13), key(60, rotation=8)]),
        ("armR", [key(0, rotation=-8), key(30, rotation=-13), key(60, rotation=-8)]),
        ("legL", [key(0)]),
        ("legR", [key(0)]),
        ("hat", [key(0), key(30, rotation=-3), key(60)]),
        ("erji", [key(0, display=0)]),
        ("Layer6", [key(0)]),
    ])
    run = movement("run", 24, True, 4, [
        ("legL", [key(0, rotation=-30), key(12, rotation=30), key(24, rotation=-30)]),
        ("legR", [key(0, rotation=30), key(12, rotation=-30), key(24, rotation=30)]),
        ("body", [key(0, rotation=4), key(6, y=2.5, rotation=4), key(12, rotation=4),
                  key(18, y=2.5, rotation=4), key(24, rotation=4)]),
        ("armL", [key(0, rotation=35), key(12, rotation=-25), key(24, rotation=35)]),
        ("armR", [key(0, rotation=25), key(12, rotation=-35), key(24, rotation=25)]),
        ("head", [key(0, rotation=-3), key(12, rotation=3), key(24, rotation=-3)]),
        ("hat", [key(0, rotation=2), key(12, rotation=-2), key(24, rotation=2)]),
        ("erji", [key(0)]),
        ("Layer6", [key(0)]),
    ])
    hands = movement("hands", 30, False, 3, [
        # Arms thrown up in a V beside the head, drawn in front of it while they are up.
        ("armL", [key(0, rotation=8, z=3), key(7, rotation=150, z=3), key(14, rotation=128, z=3),
                  key(30, rotation=135, z=3)]),
        ("armR", [key(0, rotation=-8, z=3), key(7, rotation=-150, z=3),
                  key(14, rotation=-128, z=3), key(30, rotation=-135, z=3)]),
        ("body", [key(0), key(5, scaleY=0.9, scaleX=1.05), key(11, y=3, scaleY=1.07,
                                                                scaleX=0.97),
                  key(30, y=1)]),
        ("head", [key(0), key(11, y=1.5, rotation=-3), key(30)]),
        ("legL", [key(0), key(11, rotation=-6), key(30, rotation=-3)]),
        ("legR", [key(0), key(11, rotation=6), key(30, rotation=3)]),
        ("hat", [key(0), key(8, y=3), key(16), key(30)]),
        ("erji", [key(0)]),
        ("Layer6", [key(0)]),
    ])
    return write_animation(out_dir, "hero_0", "hero_%d0" % hero_id, "hero_%d" % hero_id,
                           armature, [stand, run, hands], frames, max_width=160)


# ---------------------------------------------------------------------------------------------
# Block.

BLOCK_CELL = 77
LEG = 68  # legs of the triangle bricks, matching their bodies
SQUARE = 72
ITEM = 46  # drawn at 0.8 by the block: about the item's body circle
# Damage colours from calm to hot: idle, then steps 1 to 4 (4 the strongest).
BRICK_COLORS = [PALETTE["cyan"], PALETTE["lime"], PALETTE["yellow"], PALETTE["orange"],
                (255, 44, 96)]
ITEM_COLORS = {k["id"]: PALETTE[k["colour"]] for k in kinds.ITEMS}
# Solid corners of each triangle kind in y-up cell coordinates (relative to the centre).
TRIANGLES = {k["id"]: [tuple(p) for p in k["corners"]] for k in kinds.BRICKS
             if k["shape"] == "triangle"}


def brick_square(color):
    c = Canvas(SQUARE, SQUARE)
    c.rounded_rect((0, 0, SQUARE, SQUARE), 12, OUTLINE)
    c.rounded_rect((2.5, 2.5, SQUARE - 2.5, SQUARE - 2.5), 10, shade(color, 0.72))
    c.rounded_rect((2.5, 2.5, SQUARE - 2.5, SQUARE - 7), 10, color)
    c.rounded_rect((9, 7, SQUARE - 9, 14), 3.5, shade(color, 1.4))
    return c.result()


def _inset(points, amount):
    """A convex polygon shrunk towards its centroid by `amount` pixels (near enough)."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        k = (d - amount * 1.7) / d
        out.append((cx + dx * k, cy + dy * k))
    return out


def brick_triangle(kind, color):
    size = LEG + 2  # one pixel of margin round the exact legs
    half = size / 2.0
    c = Canvas(size, size)
    pts = [(half + x, half - y) for x, y in TRIANGLES[kind]]
    c.polygon(pts, OUTLINE)
    c.polygon(_inset(pts, 2.2), shade(color, 0.72))
    inner = _inset(pts, 4.5)
    c.polygon(inner, color)
    glint = _inset(pts, 13)
    c.polygon(glint, shade(color, 1.18))
    return c.result()


# Colour-blind look: each damage band also carries a pattern, denser as more hits remain, so a
# brick's strength reads without telling its colours apart.
MARK_NONE, MARK_DOTS, MARK_STRIPES, MARK_HATCH, MARK_HATCH_EDGE = range(5)
BAND_MARKS = [MARK_NONE, MARK_DOTS, MARK_STRIPES, MARK_HATCH, MARK_HATCH_EDGE]


def _strength_pattern(size, step, color, body_mask):
    """The band's pattern on a layer of the brick's size, kept inside `body_mask`."""
    c = Canvas(size, size)
    ink = shade(color, 0.42)
    mark = BAND_MARKS[step]
    if mark == MARK_NONE:
        return None
    if mark == MARK_DOTS:
        for gy in range(6):
            for gx in range(6):
                c.circle(6 + gx * 13 + (6.5 if gy % 2 else 0), 6 + gy * 13, 3.6, ink)
    if mark in (MARK_STRIPES, MARK_HATCH, MARK_HATCH_EDGE):
        for i in range(-size, size * 2, 11):
            c.stroke([(i, size + 2), (i + size + 4, -2)], 3.4, ink)
    if mark in (MARK_HATCH, MARK_HATCH_EDGE):
        for i in range(-size, size * 2, 11):
            c.stroke([(i, -2), (i + size + 4, size + 2)], 3.4, ink)
    c.clip(body_mask)
    return c


def brick_square_marked(color, step):
    c = Canvas(SQUARE, SQUARE)
    c.rounded_rect((0, 0, SQUARE, SQUARE), 12, OUTLINE)
    c.rounded_rect((2.5, 2.5, SQUARE - 2.5, SQUARE - 2.5), 10, shade(color, 0.72))
    c.rounded_rect((2.5, 2.5, SQUARE - 2.5, SQUARE - 7), 10, color)
    mask = c.layer()
    mask.rounded_rect((2.5, 2.5, SQUARE - 2.5, SQUARE - 7), 10, (255, 255, 255, 255))
    pattern = _strength_pattern(SQUARE, step, color, mask)
    if pattern:
        c.put(pattern, 215)
    if BAND_MARKS[step] == MARK_HATCH_EDGE:
        # The strongest band also wears a heavy frame: white inside the dark outline.
        edge = c.layer()
        edge.rounded_rect((2.5, 2.5, SQUARE - 2.5, SQUARE - 2.5), 10, PALETTE["white"])
        edge.rounded_rect((8, 8, SQUARE - 8, SQUARE - 8), 6, (0, 0, 0, 0))
        c.put(edge)
    elif BAND_MARKS[step] == MARK_NONE:
        c.rounded_rect((9, 7, SQUARE - 9, 14), 3.5, shade(color, 1.4))
    return c.result()


def brick_triangle_marked(kind, color, step):
    size = LEG + 2
    half = size / 2.0
    c = Canvas(size, size)
    pts = [(half + x, half - y) for x, y in TRIANGLES[kind]]
    c.polygon(pts, OUTLINE)
    c.polygon(_inset(pts, 2.2), shade(color, 0.72))
    inner = _inset(pts, 4.5)
    c.polygon(inner, color)
    mask = c.layer()
    mask.polygon(inner, (255, 255, 255, 255))
    pattern = _strength_pattern(size, step, color, mask)
    if pattern:
        c.put(pattern, 215)
    if BAND_MARKS[step] == MARK_HATCH_EDGE:
        edge = c.layer()
        edge.polygon(_inset(pts, 2.2), PALETTE["white"])
        edge.polygon(_inset(pts, 6.5), (0, 0, 0, 0))
        c.put(edge)
    elif BAND_MARKS[step] == MARK_NONE:
        c.polygon(_inset(pts, 13), shade(color, 1.18))
    return c.result()


def item_picture(kind, silhouette=False):
    """An item's picture; `silhouette` gives the colour-blind look's own outline shape."""
    color = ITEM_COLORS[kind]
    white = PALETTE["white"]

    def plus_one(c, r):
        draw_text(c, "+1", r - text_width("+1", 17, 4, 1.5) / 2.0, r - 8.5, 17, 4, white, 1.5,
                  outline=1.5, outline_fill=shade(color, 0.5))

    def row_beam(c, r):
        double_arrow(c, [(7, r), (ITEM - 7, r)], 4.5, OUTLINE)
        double_arrow(c, [(8.5, r), (ITEM - 8.5, r)], 2.6, white)

    def column_beam(c, r):
        double_arrow(c, [(r, 7), (r, ITEM - 7)], 4.5, OUTLINE)
        double_arrow(c, [(r, 8.5), (r, ITEM - 8.5)], 2.6, white)

    def swirl(c, r):
        pts = []
        for i in range(60):
            t = i / 59.0
            a = math.radians(-90 + t * 560)
            rad = 2.0 + t * 13.5
            pts.append((r + rad * math.cos(a), r + rad * math.sin(a)))
        c.stroke(pts, 5.0, OUTLINE)
        c.stroke(pts, 2.8, white)
        end = pts[-1]
        c.circle(end[0], end[1], 3.4, white)

    def coin(c, r):
        c.ring(r, r, r - 7, 2.2, shade(color, 0.7))
        c.polygon(star_points(r, r + 1, 10, 4.4), shade(color, 0.7))
        c.polygon(star_points(r, r, 9, 3.8), shade(color, 1.3))

    symbols = {"plus one": plus_one, "row arrows": row_beam, "column arrows": column_beam,
               "swirl": swirl, "coin": coin}
    row = kinds.kind(kind)
    symbol = symbols[row["symbol"]]
    if silhouette and row["mark"] != "round":
        return shaped_item(ITEM, color, ITEM_SHAPES[row["mark"]], symbol)
    if row["symbol"] == "coin":
        # A coin is gold edge to edge, with a darker rim instead of the flat disc of the rest.
        c = Canvas(ITEM, ITEM)
        r = ITEM / 2.0
        c.circle(r, r, r - 0.5, OUTLINE)
        c.circle(r, r, r - 2.5, shade(color, 0.75))
        c.circle(r - 1, r - 1, r - 4.5, color)
        coin(c, r)
        return c.result()
    return disc_item(ITEM, color, symbol)


def _hexagon(cx, cy, half_w, half_h, grow):
    """A hexagon pointed at its left and right ends (swap the halves for a standing one)."""
    w, h = half_w + grow, half_h + grow
    tip = w - h * 0.55
    return [(cx - w, cy), (cx - tip, cy - h), (cx + tip, cy - h), (cx + w, cy),
            (cx + tip, cy + h), (cx - tip, cy + h)]


def _cog(cx, cy, r_out, r_in, teeth, grow):
    pts = []
    steps = teeth * 4
    for i in range(steps):
        a = math.radians(i * 360.0 / steps - 90 + 360.0 / steps / 2)
        r = (r_out if (i % 4) in (1, 2) else r_in) + grow
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def _item_shape_square(c, r, grow, fill):
    c.rounded_rect((3 - grow, 3 - grow, ITEM - 3 + grow, ITEM - 3 + grow), 8 + grow, fill)


def _item_shape_wide(c, r, grow, fill):
    c.polygon(_hexagon(r, r, r - 0.5, 16, grow), fill)


def _item_shape_tall(c, r, grow, fill):
    c.polygon([(y, x) for x, y in _hexagon(r, r, r - 0.5, 16, grow)], fill)


def _item_shape_cog(c, r, grow, fill):
    c.polygon(_cog(r, r, r - 0.5, r - 5, 8, grow), fill)


# Colour-blind look: every item keeps a shape of its own (its mark), the coin the only round one.
ITEM_SHAPES = {"rounded square": _item_shape_square, "wide hexagon": _item_shape_wide,
               "tall hexagon": _item_shape_tall, "cog": _item_shape_cog}


def shaped_item(size, color, draw_shape, draw_symbol):
    """Like disc_item, on the item's own outline shape."""
    c = Canvas(size, size)
    r = size / 2.0
    draw_shape(c, r, 0.0, OUTLINE)
    draw_shape(c, r, -2.0, color)
    hi = c.layer()
    hi.ellipse((7, 3, size - 7, r), shade(color, 1.35))
    mask = c.layer()
    draw_shape(mask, r, -2.0, (255, 255, 255, 255))
    hi.clip(mask)
    c.put(hi, 150)
    draw_symbol(c, r)
    return c.result()


def white_ring(size, width):
    c = Canvas(size, size)
    c.ring(size / 2.0, size / 2.0, size / 2.0 - width / 2.0 - 0.5, width, PALETTE["white"])
    return c.result()


def burst_picture():
    """Sparks flying out of a broken block: white, tinted by the death movement."""
    size = 96
    c = Canvas(size, size)
    r = size / 2.0
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        x0, y0 = r + math.cos(a) * 24, r + math.sin(a) * 24
        x1, y1 = r + math.cos(a) * 42, r + math.sin(a) * 42
        c.stroke([(x0, y0), (x1, y1)], 5, PALETTE["white"])
    for i in range(8):
        a = math.radians(i * 45)
        c.circle(r + math.cos(a) * 36, r + math.sin(a) * 36, 3.2, PALETTE["white"])
    return c.result()


def shards_picture(kind):
    """A brick breaking: pieces of its own shape and colour laid over its footprint, which the
    death movement spreads outwards from the centre while they fade."""
    size = 96
    r = size / 2.0
    c = Canvas(size, size)
    colour = BRICK_COLORS[0]  # a brick shows its first colour for its last hits
    if kinds.is_square(kind):
        # Eight small squares: the corners and the middles of the sides.
        spots = [(x, y) for x in (-24, 0, 24) for y in (-24, 0, 24) if (x, y) != (0, 0)]
        half = 8.5
        for i, (x, y) in enumerate(spots):
            turn = math.radians(12 if i % 2 else -10)
            corners = [(-half, -half), (half, -half), (half, half), (-half, half)]
            pts = [(r + x + px * math.cos(turn) - py * math.sin(turn),
                    r - y + px * math.sin(turn) + py * math.cos(turn)) for px, py in corners]
            c.polygon(pts, OUTLINE)
            c.polygon(_inset(pts, 1.6), colour)
            c.polygon(_inset(pts, 5.0), shade(colour, 1.3))
        return c.result()
    # Small triangles of the brick's own slant, over its corners and the middles of its sides.
    corners = TRIANGLES[kind]
    spots = list(corners) + [((a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0)
                             for a, b in zip(corners, corners[1:] + corners[:1])]
    cx = sum(p[0] for p in corners) / 3.0
    cy = sum(p[1] for p in corners) / 3.0
    k = 0.28
    for x, y in spots:
        # Pulled a little towards the brick's middle, so every piece starts inside it.
        sx, sy = cx + (x - cx) * 0.72, cy + (y - cy) * 0.72
        pts = [(r + sx + (px - cx) * k, r - (sy + (py - cy) * k)) for px, py in corners]
        c.polygon(pts, OUTLINE)
        c.polygon(_inset(pts, 1.4), colour)
        c.polygon(_inset(pts, 4.0), shade(colour, 1.3))
    return c.result()


def body_display(kind, step=0, prefix="zhuankuai"):
    if kinds.is_brick(kind):
        return "%s_k%d_s%d.png" % (prefix, kind, step)
    return "%s_k%d.png" % (prefix, kind)


# The body bone's displays: each brick at its five damage steps, then each item.
def body_display_index(kind, step=0):
    if kinds.is_brick(kind):
        return kinds.BRICK_IDS.index(kind) * 5 + step
    return len(kinds.BRICKS) * 5 + kinds.ITEM_IDS.index(kind)


def block_body_picture(kind, step=0, marked=False):
    """The body of a block kind at a damage step; `marked` is the colour-blind look."""
    if not kinds.is_brick(kind):
        return item_picture(kind, silhouette=marked)
    color = BRICK_COLORS[step]
    if marked:
        return (brick_square_marked(color, step) if kinds.is_square(kind)
                else brick_triangle_marked(kind, color, step))
    return brick_square(color) if kinds.is_square(kind) else brick_triangle(kind, color)


def block_files(out_dir, marked=False):
    """The block export; `marked` writes the colour-blind twin (same bones and movements)."""
    prefix = "zhuankuaiCb" if marked else "zhuankuai"
    name = "zhuankuaiAnimationCb" if marked else "zhuankuaiAnimation"
    frames = []
    for kind in kinds.BRICK_IDS:
        for step in range(5):
            frames.append((body_display(kind, step, prefix),
                           block_body_picture(kind, step, marked)))
    for kind in kinds.ITEM_IDS:
        frames.append((body_display(kind, 0, prefix), block_body_picture(kind, 0, marked)))
    halo, burst = prefix + "_halo.png", prefix + "_burst.png"
    frames.append((halo, white_ring(60, 3)))
    frames.append((burst, burst_picture()))
    # A brick breaks into pieces of its shape (display 1 + kind of the burst bone); an item
    # bursts into sparks of its colour (display 0).
    shards = [prefix + "_shards_k%d.png" % kind for kind in kinds.BRICK_IDS]
    for kind, shard in zip(kinds.BRICK_IDS, shards):
        frames.append((shard, shards_picture(kind)))

    displays = [body_display(k, s, prefix) for k in kinds.BRICK_IDS for s in range(5)]
    displays += [body_display(k, 0, prefix) for k in kinds.ITEM_IDS]
    bones = [
        bone("halo", 0, 0, [halo], z=0),
        bone("body", 0, 0, displays, z=1),
        bone("burst", 0, 0, [burst] + shards, z=2),
    ]
    armature = {"name": name, "size": [BLOCK_CELL, BLOCK_CELL],
                "anchor": [0.5, 0.5], "bones": bones}

    def kind_color(kind):
        return BRICK_COLORS[0] if kinds.is_brick(kind) else ITEM_COLORS[kind]

    def idle(kind):
        show = body_display_index(kind)
        name = kinds.kind(kind)["movements"]["idle"]
        motion = kinds.kind(kind)["idleMotion"]
        if motion == "still":
            return movement(name, 60, True, 0, [("body", [key(0, display=show)])])
        body = [key(0, display=show), key(30, scale=1.08), key(60)]  # a pulse
        if motion == "turn":
            body = [key(0, display=show), key(60, rotation=360)]
        elif motion == "glint":  # turning on its edge
            body = [key(0, display=show), key(30, scaleX=0.72), key(60)]
        halo = [key(0, display=0, scale=0.75, opacity=210, color=kind_color(kind)),
                key(48, scale=1.25, opacity=0, color=kind_color(kind)),
                key(60, scale=1.25, opacity=0, color=kind_color(kind))]
        return movement(name, 60, True, 0, [("halo", halo), ("body", body)])

    def death(kind):
        name = kinds.kind(kind)["movements"]["death"]
        if kinds.is_brick(kind):
            # The brick gives way at once and its pieces fly apart; the body keeps whatever
            # colour it shows as it goes.
            return movement(name, 18, False, 0, [
                ("body", [key(0), key(3, scale=1.06), key(9, scale=0.55, opacity=0),
                          key(18, scale=0.55, opacity=0)]),
                ("burst", [key(0, display=1 + kinds.BRICK_IDS.index(kind), scale=0.8,
                                  opacity=255),
                           key(9, scale=1.2, opacity=235),
                           key(18, scale=1.45, opacity=0)]),
            ])
        tint = kind_color(kind)
        return movement(name, 18, False, 0, [
            ("body", [key(0), key(5, scale=1.18), key(18, scale=1.5, opacity=0)]),
            ("burst", [key(0, display=0, scale=0.55, opacity=255, color=tint),
                       key(18, scale=1.35, opacity=0, color=tint)]),
        ])

    movements = []
    for row in kinds.KINDS:
        movements.append(idle(row["id"]))
        movements.append(death(row["id"]))
    for collect in kinds.COLLECT_MOVEMENTS:
        movements.append(movement(collect, 24, False, 0, [
            ("body", [key(0), key(7, y=14, scale=1.25), key(24, y=70, scale=0.8, opacity=0)]),
        ]))
    for row in kinds.BRICKS:
        for step, damage in enumerate(row["movements"]["damage"], start=1):
            movements.append(movement(damage, 60, True, 0, [
                ("body", [key(0, display=body_display_index(row["id"], step))])]))
    named = [m["name"] for m in movements]
    assert len(set(named)) == len(named), "the kinds' table names a movement twice"
    return write_animation(out_dir, "block", name + "0", name, armature, movements, frames,
                           max_width=400)


# ---------------------------------------------------------------------------------------------
# Hint.


def hint_hand(k=1.3):
    """A pointing hand, finger up, in white with the dark outline (k scales the drawing)."""
    w, h = int(round(52 * k)), int(round(64 * k))
    white = PALETTE["white"]

    def box(x0, y0, x1, y1, g=0.0):
        return (x0 * k - g, y0 * k - g, x1 * k + g, y1 * k + g)

    def shape(c, g, fill):
        c.rounded_rect(box(17, 2, 28, 36, g), 5.5 * k + g, fill)   # index finger
        c.rounded_rect(box(9, 24, 45, 56, g), 10 * k + g, fill)    # palm and fist
        c.rounded_rect(box(2, 30, 16, 44, g), 7 * k + g, fill)     # thumb
        c.rounded_rect(box(13, 52, 41, 62, g), 3 * k + g, fill)    # cuff

    c = Canvas(w, h)
    shape(c, 2.6, OUTLINE)
    shape(c, 0.0, white)
    c.rounded_rect(box(13, 52, 41, 62), 3 * k, PALETTE["cyan"])
    for x in (30, 38):
        c.stroke([(x * k, 27 * k), (x * k, 34 * k)], 2.2, PALETTE["grey"])
    return c.result()


def hint_trail():
    """A dotted path with an arrow head, pointing down."""
    w, h = 26, 120
    c = Canvas(w, h)
    cx = w / 2.0
    for i in range(6):
        y = 6 + i * 15
        r = 3.2 + i * 0.35
        c.circle(cx, y, r + 1.6, OUTLINE)
        c.circle(cx, y, r, PALETTE["yellow"])
    tip = [(cx - 11, h - 22), (cx + 11, h - 22), (cx, h - 3)]
    c.polygon([(cx - 13.5, h - 23.5), (cx + 13.5, h - 23.5), (cx, h - 0.5)], OUTLINE)
    c.polygon(tip, PALETTE["yellow"])
    return c.result()


def hint_caption():
    text = "DRAG DOWN TO AIM"
    label = outlined_text(text, 16, 3.6, PALETTE["white"], 2.2, 3.4, margin=0)
    w, h = label.size[0] + 28, label.size[1] + 14
    c = Canvas(w, h)
    pill = c.layer()
    pill.rounded_rect((0, 0, w, h), h / 2.0, (9, 13, 34, 255))
    c.put(pill, 190)
    img = c.result()
    img.alpha_composite(label, (14, 7))
    return img


def hint_plus():
    return outlined_text("+1", 34, 8, PALETTE["green"], 3.5, 3.0)


def hint_files(out_dir):
    frames = [
        ("tishi_hand.png", hint_hand()),
        ("tishi_trail.png", hint_trail()),
        ("tishi_caption.png", hint_caption()),
        ("tishi_plus.png", hint_plus()),
    ]
    bones = [
        bone("trail", 0, 10, ["tishi_trail.png"], z=0),
        bone("hand", 26, 0, ["tishi_hand.png"], z=1, anchor=(0.35, 0.95)),
        bone("caption", 0, -128, ["tishi_caption.png"], z=2),
        bone("plus", 0, 0, ["tishi_plus.png"], z=3),
    ]
    armature = {"name": "tishiAnimation", "size": [300, 300], "anchor": [0.5, 0.5],
                "bones": bones}
    start = movement("start", 90, True, 0, [
        ("trail", [key(0, display=0, opacity=110), key(45, opacity=230), key(90, opacity=110)]),
        ("hand", [key(0, display=0, y=62, opacity=0), key(10, y=62, opacity=255),
                  key(58, y=-30, opacity=255), key(72, y=-30, opacity=0),
                  key(90, y=62, opacity=0)]),
        ("caption", [key(0, display=0), key(45, scale=1.05), key(90)]),
    ])
    plus = movement("plusone", 40, False, 0, [
        ("plus", [key(0, display=0, scale=0.3, opacity=0), key(7, scale=1.3, opacity=255),
                  key(13, scale=1.0), key(40, y=22)]),
    ])
    return write_animation(out_dir, "tishiAnimation", "tishiAnimation0", "tishiAnimation",
                           armature, [start, plus], frames, max_width=400)


def generate(out_dir):
    written = []
    for hero_id in range(len(HEROES)):
        written += hero_files(out_dir, hero_id)
    written += block_files(out_dir)
    written += block_files(out_dir, marked=True)
    written += hint_files(out_dir)
    return written
