"""The ball and hero shops: hero portraits, item names, the shop backdrop, buttons and both files.

The hero portraits are the heroes of the round's animations (assets/hero_0/) standing in their
rest pose, drawn again from the same part pictures at twice the size so they stay crisp.
"""

import json
import os

from PIL import Image

from assetgen import animations, common

P = common.PALETTE
W, H = 540, 960
SS = 4
OUTLINE = common.rgba(P["outline"])
WHITE = common.rgba(P["white"])
BOLD = common.CAPTION_BOLD

# UI tags the shops bind (the panels find them among the root's direct children).
TAG_PLAY = 3016
TAG_CLOSE = 4000
TAG_BUY = 4002
TAG_SWAP_TO_BALLS = 5200113
TAG_SWAP_TO_HEROES = 5200114

# Where the panels put things (design points, origin bottom left); the backdrop is drawn around
# them.
CENTRE_X = W / 2.0
FEATURED_Y = H / 2.0 - 30  # the chosen item, hopping in place
ROW_Y = H / 2.0
MINI_Y = H - 200
NAME_Y = 320
PRICE_X, PRICE_Y = W / 2.0 - 50, 205
COIN_LABEL_X, COIN_LABEL_Y = W / 2.0 + 100, H - 35
BUTTON_Y = PRICE_Y
TOP_ROW_Y = 920
TAB_Y = 850

HERO_PORTRAIT = (180, 220)  # as wide as the carousel pitch, so off-centre heroes take half
NAME_PLATE = (240, 50)

# One name per ball look (a name plate is shown under the hero of the same number too, so
# every name also suits a character).
NAMES = ["PEARL", "CANDY", "STAR", "PEEPER", "POLKA", "SATURN", "HOOPS", "LUNA", "SUNNY",
         "SPLASH", "RAINBOW"]


def img_y(y):
    """Screen y (up) to picture y (down) on the full-screen backdrop."""
    return H - y


# ---------------------------------------------------------------------------------------------
# Drawing helpers.


text = common.centred_text


def plate(cv, box, radius, colour, edge=4.0):
    common.plate(cv, box, radius, colour, edge, lip_shade=0.74)


def coin(cv, cx, cy, r):
    dark = common.rgba(common.shade(P["yellow"], 0.74))
    cv.circle(cx, cy, r, OUTLINE)
    cv.circle(cx, cy, r - 2.5, dark)
    cv.circle(cx, cy - 1.5, r - 4.5, common.rgba(P["yellow"]))
    cv.circle(cx, cy - 1.5, r * 0.52, dark)
    cv.circle(cx, cy - 1.5, r * 0.52 - 2.2, common.rgba(P["yellow"]))


def play_mark(cv, cx, cy, r, fill):
    tri = [(cx - r * 0.7, cy - r), (cx + r, cy), (cx - r * 0.7, cy + r)]
    cv.polygon(tri, OUTLINE)
    cv.stroke(tri + [tri[0]], r * 0.5, OUTLINE)
    cv.polygon(tri, fill)
    cv.stroke(tri + [tri[0]], r * 0.22, fill)


def mini_ball(cv, cx, cy, r, colour):
    cv.circle(cx, cy, r, OUTLINE)
    cv.circle(cx, cy, r - 2, common.rgba(common.shade(colour, 0.74)))
    cv.circle(cx - 1, cy - 1.5, r - 4, common.rgba(colour))
    cv.ellipse((cx - r * 0.55, cy - r * 0.6, cx - r * 0.05, cy - r * 0.25),
               common.rgba(common.shade(colour, 1.45)))


def mini_hero(cv, cx, cy, s, colour):
    """A tiny hero mark: head and shoulders."""
    skin = common.rgba(animations.SKINS[0])
    cv.rounded_rect((cx - s * 0.55, cy + s * 0.05, cx + s * 0.55, cy + s * 0.75), s * 0.3, OUTLINE)
    cv.rounded_rect((cx - s * 0.45, cy + s * 0.14, cx + s * 0.45, cy + s * 0.68), s * 0.24,
                    common.rgba(colour))
    cv.circle(cx, cy - s * 0.25, s * 0.42, OUTLINE)
    cv.circle(cx, cy - s * 0.25, s * 0.42 - 2, skin)
    for ex in (-0.15, 0.15):
        cv.circle(cx + ex * s, cy - s * 0.24, s * 0.06, OUTLINE)


# ---------------------------------------------------------------------------------------------
# Hero portraits.


class _DoubleCanvas(common.Canvas):
    """A canvas that hands back its picture at twice the size it was drawn for."""

    def __init__(self, width, height, ss=SS, background=(0, 0, 0, 0)):
        super().__init__(width, height, ss * 2, background)

    def result(self):
        return self.img.reduce(self.ss // 2)


def _hero_parts_at_double_size(hero_id):
    clothes, hat_style, hat_color, trim, skin = animations.HEROES[hero_id]
    saved = animations.Canvas
    animations.Canvas = _DoubleCanvas
    try:
        return {
            "leg": animations.hero_leg(clothes),
            "body": animations.hero_body(clothes, trim),
            "arm": animations.hero_arm(clothes, skin),
            "head": animations.hero_head(skin),
            "hat": animations.hero_hat(hat_style, hat_color, trim),
            "erji": animations.hero_headset(),
            "badge": animations.hero_badge(trim),
        }
    finally:
        animations.Canvas = saved


# The heroes' rest pose, as the animations lay it out: (part, x, y, display anchor, rotation),
# bone space with the origin between the feet and y up, in drawing order. Children are placed
# from their parent bone (head on the body, hat and headset on the head); the arms hang as in
# the first frame of "stand".
_BODY = (0, 20)
_HEAD = (_BODY[0] + 0, _BODY[1] + 27)
HERO_POSE = [
    ("leg", -8, 23, (0.5, 0.95), 0),
    ("leg", 8, 23, (0.5, 0.95), 0),
    ("arm", _BODY[0] - 15, _BODY[1] + 25, (0.5, 0.92), 8),
    ("arm", _BODY[0] + 15, _BODY[1] + 25, (0.5, 0.92), -8),
    ("body", _BODY[0], _BODY[1], (0.5, 0.0), 0),
    ("badge", _BODY[0] + 0, _BODY[1] + 15, (0.5, 0.5), 0),
    ("head", _HEAD[0], _HEAD[1], (0.5, 0.0), 0),
    ("erji", _HEAD[0] + 0, _HEAD[1] + 21, (0.5, 0.5), 0),
    ("hat", _HEAD[0] + 0, _HEAD[1] + 33, (0.5, 0.18), 0),
]


def _hero_figure(hero_id):
    """The hero in its rest pose at twice the animation's size, cropped to its ink; also the
    place of the point between its feet in the cropped picture."""
    parts = _hero_parts_at_double_size(hero_id)
    k = 2.0
    big = 400
    origin = (big / 2.0, big * 0.8)
    figure = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    for name, x, y, anchor, rotation in HERO_POSE:
        part = parts[name]
        ax = anchor[0] * part.width
        ay = (1.0 - anchor[1]) * part.height
        tx = origin[0] + x * k
        ty = origin[1] - y * k
        layer = Image.new("RGBA", (big, big), (0, 0, 0, 0))
        layer.alpha_composite(part, (int(round(tx - ax)), int(round(ty - ay))))
        if rotation:
            # Clockwise on screen; PIL turns counter-clockwise for positive angles.
            layer = layer.rotate(-rotation, resample=Image.BICUBIC, center=(tx, ty))
        figure.alpha_composite(layer)
    box = figure.getbbox()
    return figure.crop(box), (origin[0] - box[0], box[3])


def hero_portraits(count):
    """Every hero at one common size (the tallest hat just fits), feet on one line."""
    figures = [_hero_figure(i) for i in range(count)]
    pw, ph = HERO_PORTRAIT
    margin = 8
    scale = min(min((ph - 2 * margin) / f.height, (pw - 2 * margin) / f.width)
                for f, _ in figures)
    out = []
    for figure, (feet_x, bottom) in figures:
        size = (int(round(figure.width * scale)), int(round(figure.height * scale)))
        small = figure.resize(size, Image.LANCZOS)
        picture = Image.new("RGBA", HERO_PORTRAIT, (0, 0, 0, 0))
        picture.alpha_composite(small, (int(round(pw / 2.0 - feet_x * scale)),
                                        ph - margin - size[1]))
        out.append(picture)
    return out


# ---------------------------------------------------------------------------------------------
# Name plates.


def name_plate(name):
    w, h = NAME_PLATE
    cv = common.Canvas(w, h, SS)
    cv.rounded_rect((0, 0, w, h), h / 2.0, OUTLINE)
    cv.rounded_rect((3, 3, w - 3, h - 3), h / 2.0 - 3, common.rgba(P["yellow"]))
    cv.rounded_rect((6, 6, w - 6, h - 6), h / 2.0 - 6, common.rgba(P["navy_deep"]))
    text(cv, name, w / 2.0, h / 2.0, 24, WHITE, outline=0, max_width=w - 44)
    return cv.result()


# ---------------------------------------------------------------------------------------------
# Buttons.


def close_button():
    s = 64
    cv = common.Canvas(s, s, SS)
    plate(cv, (0, 0, s, s), s * 0.3, P["red"])
    c = s / 2.0 - 2
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        for (x0, y0), (x1, y1) in (((c - 11, c - 11), (c + 11, c + 11)),
                                   ((c + 11, c - 11), (c - 11, c + 11))):
            cv.stroke([(x0 + 2, y0), (x1 + 2, y1)], 7 + 2 * grow, fill)
    return cv.result()


def tab_toggle(active_left):
    """The BALLS | HEROES switch; the lit half is the shop shown, a tap goes to the other."""
    w, h = 320, 64
    cv = common.Canvas(w, h, SS)
    cv.rounded_rect((0, 0, w, h), h / 2.0, OUTLINE)
    cv.rounded_rect((4, 4, w - 4, h - 4), h / 2.0 - 4, common.rgba(P["navy_line"]))
    half = w / 2.0
    lit = (6, 6, half + 2, h - 6) if active_left else (half - 2, 6, w - 6, h - 6)
    colour = P["blue"] if active_left else P["purple"]
    cv.rounded_rect(lit, (h - 12) / 2.0, common.rgba(common.shade(colour, 0.74)))
    cv.rounded_rect((lit[0], lit[1], lit[2], lit[3] - 4), (h - 16) / 2.0, common.rgba(colour))
    grey = common.rgba(P["grey"])
    ly = h / 2.0 - 1
    size, icon, gap = 19, 24, 8
    for left, label in ((True, "BALLS"), (False, "HEROES")):
        lit_here = left == active_left
        label_w = common.text_width(label, size, size * BOLD, size * 0.12)
        span = (6, half) if left else (half, w - 6)
        start = (span[0] + span[1]) / 2.0 - (icon + gap + label_w) / 2.0
        if left:
            mini_ball(cv, start + icon / 2.0, ly, 12, P["yellow"] if lit_here else P["grey"])
        else:
            mini_hero(cv, start + icon / 2.0, ly, 22, P["red"] if lit_here else P["grey"])
        text(cv, label, start + icon + gap + label_w / 2.0, ly, size,
             WHITE if lit_here else grey, outline=2.0 if lit_here else 0)
    return cv.result()


BUTTON = (320, 96)
WELL_RIGHT = 184  # the price well ends here; the BUY plate starts after it


def buy_button():
    """The price well (the panel's price label sits on it) beside a bright BUY plate."""
    w, h = BUTTON
    cv = common.Canvas(w, h, SS)
    cv.rounded_rect((0, 0, w, h), 30, OUTLINE)
    cv.rounded_rect((4, 4, w - 4, h - 4), 26, common.rgba(P["navy_ground_edge"]))
    cv.rounded_rect((10, 10, WELL_RIGHT, h - 10), 20, common.rgba(P["navy_deep"]))
    # The coin in front of the price: the label is centred 110 right of this button's left.
    coin(cv, 40, h / 2.0, 19)
    x0 = WELL_RIGHT + 6
    plate(cv, (x0, 6, w - 6, h - 6), 24, P["orange"], edge=3.0)
    text(cv, "BUY", (x0 + w - 6) / 2.0, h / 2.0 - 4, 30, WHITE, outline=3.0)
    return cv.result()


def play_button():
    w, h = BUTTON
    cv = common.Canvas(w, h, SS)
    plate(cv, (0, 0, w, h), 30, P["green"], edge=4.0)
    cy = h / 2.0 - 4
    label_w = common.text_width("PLAY", 34, 34 * BOLD, 34 * 0.12)
    left = (w - 44 - 14 - label_w) / 2.0
    play_mark(cv, left + 20, cy, 18, WHITE)
    text(cv, "PLAY", left + 44 + 14 + label_w / 2.0, cy, 34, WHITE, outline=3.0)
    return cv.result()


# ---------------------------------------------------------------------------------------------
# The backdrop: header, the coin counter's pill, the strip of small pictures, the centre window
# with its stand, and the drag hint. Only decoration: every moving part belongs to the panels.


WINDOW = (160, 300, 380, 640)  # screen x0, y0, x1, y1 of the centre window


def backdrop():
    cv = common.Canvas(W, H, 2)
    cv.rect((0, 0, W, H), common.rgba(P["navy"]))
    # Soft lanes left and right of the window carry the off-centre row.
    cv.rounded_rect((-20, img_y(ROW_Y + 70), W + 20, img_y(ROW_Y - 70)), 40,
                    common.rgba(P["navy_lane"]))

    # Header.
    cv.rect((0, 0, W, img_y(880)), common.rgba(P["navy_deep"]))
    cv.rect((0, img_y(880), W, img_y(880) + 4), common.rgba(P["navy_line"]))
    # The coin counter: a coin, then the digits (up to six) from COIN_LABEL_X.
    pill = (COIN_LABEL_X - 48, img_y(COIN_LABEL_Y) - 24, W - 14, img_y(COIN_LABEL_Y) + 24)
    cv.rounded_rect(pill, 24, OUTLINE)
    cv.rounded_rect((pill[0] + 3, pill[1] + 3, pill[2] - 3, pill[3] - 3), 21,
                    common.rgba(P["navy_line"]))
    coin(cv, COIN_LABEL_X - 22, img_y(COIN_LABEL_Y), 16)

    # The strip of small pictures, with a mark under the chosen one.
    top, bottom = img_y(MINI_Y + 40), img_y(MINI_Y - 40)
    cv.rect((0, top, W, bottom), common.rgba(P["navy_deep"]))
    cv.rect((0, top, W, top + 3), common.rgba(P["navy_line"]))
    cv.rect((0, bottom - 3, W, bottom), common.rgba(P["navy_line"]))
    mark_x = CENTRE_X + 3
    cv.rounded_rect((mark_x - 40, top + 6, mark_x + 40, bottom - 6), 16,
                    common.rgba(P["navy_ground_edge"]))
    cv.rounded_rect((mark_x - 36, top + 10, mark_x + 36, bottom - 10), 13,
                    common.rgba(P["navy_lane"]))
    tip = bottom + 6
    cv.polygon([(mark_x - 11, tip), (mark_x + 11, tip), (mark_x, tip + 12)],
               common.rgba(P["yellow"]))

    # The centre window: an item that enters it is the one chosen.
    x0, y0, x1, y1 = WINDOW
    box = (x0, img_y(y1), x1, img_y(y0))
    cv.rounded_rect(box, 34, OUTLINE)
    cv.rounded_rect((box[0] + 4, box[1] + 4, box[2] - 4, box[3] - 4), 30,
                    common.rgba(P["yellow"]))
    cv.rounded_rect((box[0] + 9, box[1] + 9, box[2] - 9, box[3] - 9), 25,
                    common.rgba(P["navy_line"]))
    # The stand the chosen item hops on.
    sy = img_y(FEATURED_Y - 102)
    cv.ellipse((CENTRE_X - 82, sy - 16, CENTRE_X + 82, sy + 16), OUTLINE)
    cv.ellipse((CENTRE_X - 78, sy - 12, CENTRE_X + 78, sy + 14),
               common.rgba(P["navy_ground"]))
    cv.ellipse((CENTRE_X - 78, sy - 12, CENTRE_X + 78, sy + 8),
               common.rgba(P["navy_ground_edge"]))

    # Drag hint under the buttons.
    hy = img_y(96)
    grey = common.rgba(P["grey"])
    text(cv, "DRAG TO CHOOSE", CENTRE_X, hy, 18, grey)
    for side in (-1, 1):
        ax = CENTRE_X + side * 150
        pts = [(ax - side * 8, hy - 10), (ax + side * 4, hy), (ax - side * 8, hy + 10)]
        cv.stroke(pts, 5, grey)
        pts2 = [(x + side * 14, y) for x, y in pts]
        cv.stroke(pts2, 5, common.rgba(P["navy_line"]))
    return cv.result()


# ---------------------------------------------------------------------------------------------
# Files.


def node(kind, **fields):
    base = {"type": kind, "tag": -1, "name": "", "x": 0, "y": 0}
    base.update(fields)
    return base


def scene_file():
    root = node("Node", name="shopScene", anchor=[0, 0], size=[W, H], children=[
        node("Sprite", name="backdrop", image="shop/backdrop.png", x=W / 2, y=H / 2),
    ])
    doc = {"format_version": 1, "kind": "scene", "design_size": [W, H], "root": root}
    return json.dumps(doc, indent=2) + "\n"


def ui_file():
    children = [
        node("Button", tag=TAG_CLOSE, name="close", x=44, y=TOP_ROW_Y,
             normal="shop/close.png", pressed="", disabled=""),
        # Only one of the two switches shows: each shop hides the one that leads to itself.
        node("Button", tag=TAG_SWAP_TO_HEROES, name="toHeroes", x=W / 2, y=TAB_Y,
             normal="shop/tab_balls.png", pressed="", disabled=""),
        node("Button", tag=TAG_SWAP_TO_BALLS, name="toBalls", x=W / 2, y=TAB_Y,
             normal="shop/tab_heroes.png", pressed="", disabled=""),
        node("Button", tag=TAG_BUY, name="buy", x=PRICE_X - 110 + BUTTON[0] / 2.0, y=BUTTON_Y,
             normal="shop/buy.png", pressed="", disabled=""),
        node("Button", tag=TAG_PLAY, name="play", x=W / 2, y=BUTTON_Y,
             normal="shop/play.png", pressed="", disabled=""),
    ]
    root = node("Layer", name="root", anchor=[0, 0], size=[W, H], children=children)
    doc = {"format_version": 1, "kind": "ui", "design_size": [W, H], "root": root}
    return json.dumps(doc, indent=2) + "\n"


def generate(out_dir):
    heroes = hero_portraits(len(animations.HEROES))
    pictures = [("ball/hero%03d.png" % i, img) for i, img in enumerate(heroes)]
    pictures += [("ball/name%03d.png" % i, name_plate(n)) for i, n in enumerate(NAMES)]
    pictures += [
        ("shop/backdrop.png", backdrop()),
        ("shop/close.png", close_button()),
        ("shop/tab_balls.png", tab_toggle(True)),
        ("shop/tab_heroes.png", tab_toggle(False)),
        ("shop/buy.png", buy_button()),
        ("shop/play.png", play_button()),
    ]
    written = [common.save_png(img, os.path.join(out_dir, name)) for name, img in pictures]
    written.append(common.write_text(os.path.join(out_dir, "publish", "04tihuanScene.json"),
                                     scene_file()))
    written.append(common.write_text(os.path.join(out_dir, "publish", "tumboUi_4.json"),
                                     ui_file()))
    return written
