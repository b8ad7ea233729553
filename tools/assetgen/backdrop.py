"""The round's backdrop: bg/gameBg.png, a sparkle decoration and the scene file 01gameScene.json."""

import json
import math
import os
import re

from assetgen import common

P = common.PALETTE
W, H = 540, 960
FIELD_BOTTOM = 80  # the bottom wall: balls land here
FIELD_TOP = 800  # the top wall: above it the score band
CELL = 77
COLUMN0_X = 40  # centre of column 0; columns are centred at 40 + 77k
COLUMNS = 7
ROW0_Y = 671  # centre of the row where new bricks arrive
LOSS_Y = 170.5  # a brick whose centre passes below this line ends the round
SS = 2


def py(y):
    """Picture row of a design y (design origin is bottom-left, pictures top-left)."""
    return H - y


def backdrop():
    cv = common.Canvas(W, H, SS, common.rgba(P["navy"]))
    # Column lanes: every other 77-point column slightly lighter, aligned on the brick grid.
    for k in range(COLUMNS):
        if k % 2 == 1:
            x0 = COLUMN0_X + CELL * k - CELL / 2.0
            cv.rect((x0, py(FIELD_TOP), x0 + CELL, py(FIELD_BOTTOM)), common.rgba(P["navy_lane"]))
    # Grid dots on the cell corners, faint enough to read only as structure.
    dot = common.rgba(P["navy_line"])
    for k in range(COLUMNS + 1):
        x = COLUMN0_X + CELL * k - CELL / 2.0
        row_edge = ROW0_Y + CELL / 2.0
        while row_edge > FIELD_BOTTOM + 20:
            if 0 < x < W:
                cv.circle(x, py(row_edge), 2.2, dot)
            row_edge -= CELL
    # Warning line: a brick that comes down past it loses the round.
    warn = cv.layer()
    x = 6.0
    while x < W:
        warn.stroke([(x, py(LOSS_Y)), (min(x + 14, W - 6), py(LOSS_Y))], 3, common.rgba(P["red"]))
        x += 26
    cv.put(warn, 90)
    # Score band above the field, with its lit lower edge (the ceiling the balls bounce off).
    cv.rect((0, 0, W, py(FIELD_TOP)), common.rgba(P["navy_deep"]))
    cv.rect((0, py(FIELD_TOP) - 8, W, py(FIELD_TOP) - 3), common.rgba(P["navy_lane"]))
    cv.rect((0, py(FIELD_TOP) - 3, W, py(FIELD_TOP) + 1), common.rgba(P["navy_ground_edge"]))
    # Ground strip below the field where the hero walks, with a light edge on top.
    cv.rect((0, py(FIELD_BOTTOM), W, H), common.rgba(P["navy_ground"]))
    cv.rect((0, py(FIELD_BOTTOM) + 4, W, H), common.rgba(common.shade(P["navy_ground"], 0.9)))
    cv.rect((0, py(FIELD_BOTTOM), W, py(FIELD_BOTTOM) + 4), common.rgba(P["navy_ground_edge"]))
    return cv.result()


def sparkle():
    """A small four-pointed sparkle, 16 x 16, for the score band."""
    cv = common.Canvas(16, 16, 8)
    pts = []
    for i in range(8):
        r = 8.0 if i % 2 == 0 else 2.2
        a = math.radians(-90 + i * 45)
        pts.append((8 + r * math.cos(a), 8 + r * math.sin(a)))
    cv.polygon(pts, common.rgba(P["white"]))
    return cv.result()


# Sparkles in the score band: (x, y, scale, opacity), in the gaps the HUD leaves: its buttons,
# clock and round coins along y 890..940, the level and best level along y 800..860.
SPARKLES = [(24, 858, 0.6, 120), (150, 826, 0.5, 90), (196, 858, 0.7, 130), (150, 950, 0.45, 80),
            (345, 828, 0.55, 100), (410, 868, 0.45, 90), (414, 950, 0.45, 110)]


def node(kind, **fields):
    base = {"type": kind, "tag": -1, "name": "", "x": 0, "y": 0, "anchor": [0.5, 0.5],
            "scaleX": 1, "scaleY": 1, "rotation": 0, "opacity": 255, "color": [255, 255, 255],
            "visible": True, "z": 0}
    base.update(fields)
    return base


def scene():
    children = [node("ImageView", name="backdrop", image="bg/gameBg.png", x=W // 2, y=H // 2)]
    for i, (x, y, s, a) in enumerate(SPARKLES):
        children.append(node("Sprite", name="sparkle%d" % i, image="bg/sparkle.png", x=x, y=y,
                             scaleX=s, scaleY=s, opacity=a, z=1))
    root = node("Node", name="root", anchor=[0, 0], size=[W, H], children=children)
    doc = {"format_version": 1, "kind": "scene", "design_size": [W, H], "root": root}
    text = json.dumps(doc, indent=2)
    # Keep short number lists ([x, y], colours) on one line for readable diffs.
    text = re.sub(r"\[\s+([-0-9.,\s]+?)\s+\]",
                  lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]", text)
    return text + "\n"


def generate(out_dir):
    return [
        common.save_png(backdrop(), os.path.join(out_dir, "bg", "gameBg.png")),
        common.save_png(sparkle(), os.path.join(out_dir, "bg", "sparkle.png")),
        common.write_text(os.path.join(out_dir, "publish", "01gameScene.json"), scene()),
    ]
