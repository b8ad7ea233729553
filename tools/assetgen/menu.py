"""The title screen: its backdrop, logo, level cards and buttons, the scene file 00fmScene.json
that lays out the pictures and the UI file tumboUi_5.json that holds the main menu's buttons."""

import json
import math
import os
import re

from assetgen import common

P = common.PALETTE
W, H = 540, 960
SS = 4
OUTLINE = common.rgba(P["outline"])
WHITE = common.rgba(P["white"])
BOLD = common.CAPTION_BOLD

# Where the panel puts its two level numbers (centres): the cards sit behind them.
LAST_X, BEST_X, LEVEL_Y = W * 0.5 - 100, W - 150, H - 300
CARD_W, CARD_H = 172, 104
CARD_NUMBER_FROM_TOP = 66  # picture row of the number's centre on a card

# Button tags of the main menu, and where each button sits (centre, design points).
TAG_SHARE, TAG_MORE, TAG_LOTTERY = 510000, 510001, 510002
TAG_BALLS, TAG_PLAY, TAG_RANK, TAG_HEROES = 5000, 5001, 5002, 520000
PLAY_AT = (270, 500)
SHOP_Y = 330
SHOP_XS = (100, 270, 440)
ROUND_Y = 150
ROUND_XS = (140, 270, 400)

BLOCK_FILES = ["block/zhuankuaiAnimation0.png", "block/zhuankuaiAnimation0.plist",
               "block/zhuankuaiAnimation.ExportJson"]
# Movement indices of the block animation: idle of kind k is 2k; the square's colour steps
# 1..4 are 21..24; the round items (+1, row beam, column beam, redirect, coin) idle at 10..18.
SQUARE_RED, SQUARE_STEPS = 0, {1: 21, 2: 22, 3: 23, 4: 24}
TRIANGLES = {1: 2, 2: 4, 3: 6, 4: 8}
ITEM_PLUS_ONE, ITEM_REDIRECT, ITEM_COIN = 10, 16, 18


def py(y):
    """Picture row of a design y (design origin is bottom-left, pictures top-left)."""
    return H - y


# ---------------------------------------------------------------------------------------------
# Drawing helpers.


text = common.centred_text


def plate(cv, box, radius, colour, edge=4.0, pressed=False):
    """A flat rounded plate: dark outline, a darker lower lip (the one shade step).

    Pressed, the lip is gone and the face sits lower, as if pushed in.
    """
    x0, y0, x1, y1 = box
    cv.rounded_rect(box, radius, OUTLINE)
    inner = (x0 + edge, y0 + edge, x1 - edge, y1 - edge)
    lip = max(5.0, (y1 - y0) * 0.08)
    face = common.shade(colour, 0.88) if pressed else colour
    cv.rounded_rect(inner, radius - edge, common.rgba(common.shade(colour, 0.72)))
    top = inner[1] + (lip * 0.6 if pressed else 0.0)
    bottom = inner[3] - (lip * 0.4 if pressed else lip)
    cv.rounded_rect((inner[0], top, inner[2], bottom), radius - edge, common.rgba(face))
    # A soft highlight along the top of the face.
    shine = cv.layer()
    shine.rounded_rect((inner[0] + radius * 0.35, top + 5, inner[2] - radius * 0.35,
                        top + 5 + max(4.0, (bottom - top) * 0.1)), 4, WHITE)
    cv.put(shine, 70)
    return (lip * 0.6 - lip * 0.4) / 2.0 if pressed else -lip / 2.0


def outlined(cv, draw, rim=2.5):
    """Draws a white shape twice: once fat in the outline colour, then in white."""
    draw(rim, OUTLINE)
    draw(0.0, WHITE)


# ---------------------------------------------------------------------------------------------
# Icons: each draws centred on (cx, cy) for an icon box of side s.


def ball(cv, cx, cy, r, colour):
    cv.circle(cx, cy, r, OUTLINE)
    cv.circle(cx, cy, r - 2.5, common.rgba(common.shade(colour, 0.78)))
    cv.circle(cx - r * 0.1, cy - r * 0.1, r - 5, common.rgba(colour))
    shine = cv.layer()
    shine.ellipse((cx - r * 0.62, cy - r * 0.62, cx - r * 0.05, cy - r * 0.3), WHITE)
    cv.put(shine, 150)


def icon_balls(cv, cx, cy, s):
    ball(cv, cx - 0.26 * s, cy + 0.14 * s, 0.17 * s, P["red"])
    ball(cv, cx + 0.27 * s, cy + 0.16 * s, 0.15 * s, P["lime"])
    ball(cv, cx, cy - 0.04 * s, 0.25 * s, P["yellow"])


def icon_hero(cv, cx, cy, s):
    u = s * 0.1
    skin = (255, 204, 160)
    # Shoulders, head, cap with its peak.
    cv.rounded_rect((cx - 2.9 * u, cy + 1.2 * u, cx + 2.9 * u, cy + 4.0 * u), 1.6 * u, OUTLINE)
    cv.rounded_rect((cx - 2.6 * u, cy + 1.5 * u, cx + 2.6 * u, cy + 3.7 * u), 1.3 * u,
                    common.rgba(P["red"]))
    cv.circle(cx, cy - 0.2 * u, 2.2 * u, OUTLINE)
    cv.circle(cx, cy - 0.2 * u, 1.9 * u, common.rgba(skin))
    cap = common.arc(cx, cy - 0.6 * u, 2.05 * u, 2.0 * u, 180, 360, 24)
    cv.polygon(cap + [(cx + 2.05 * u, cy - 0.6 * u)], OUTLINE)
    cap_in = common.arc(cx, cy - 0.6 * u, 1.75 * u, 1.7 * u, 180, 360, 24)
    cv.polygon(cap_in, common.rgba(P["blue"]))
    cv.rounded_rect((cx - 0.3 * u, cy - 1.0 * u, cx + 3.3 * u, cy - 0.35 * u), 0.3 * u, OUTLINE)
    cv.rounded_rect((cx, cy - 0.85 * u, cx + 3.0 * u, cy - 0.5 * u), 0.2 * u,
                    common.rgba(common.shade(P["blue"], 0.78)))
    for ex in (-0.7, 0.7):
        cv.circle(cx + ex * u, cy + 0.1 * u, 0.28 * u, OUTLINE)


def icon_gift(cv, cx, cy, s):
    u = s * 0.1
    red, gold = common.rgba(P["pink"]), common.rgba(P["yellow"])
    cv.rounded_rect((cx - 2.9 * u, cy - 0.9 * u, cx + 2.9 * u, cy + 3.4 * u), 0.7 * u, OUTLINE)
    cv.rounded_rect((cx - 2.6 * u, cy - 0.6 * u, cx + 2.6 * u, cy + 3.1 * u), 0.5 * u, red)
    cv.rounded_rect((cx - 3.3 * u, cy - 1.9 * u, cx + 3.3 * u, cy + 0.2 * u), 0.7 * u, OUTLINE)
    cv.rounded_rect((cx - 3.0 * u, cy - 1.6 * u, cx + 3.0 * u, cy - 0.1 * u), 0.5 * u,
                    common.rgba(common.shade(P["pink"], 1.25)))
    cv.rect((cx - 0.55 * u, cy - 1.6 * u, cx + 0.55 * u, cy + 3.1 * u), gold)
    for side in (-1, 1):
        loop = common.arc(cx + side * 1.1 * u, cy - 2.6 * u, 1.1 * u, 0.75 * u, 0, 360, 30)
        cv.stroke(loop, 0.55 * u + 3, OUTLINE)
        cv.stroke(loop, 0.55 * u, gold)
    cv.circle(cx, cy - 2.0 * u, 0.6 * u, OUTLINE)
    cv.circle(cx, cy - 2.0 * u, 0.4 * u, gold)
    text(cv, "?", cx, cy + 1.45 * u, 2.0 * u, WHITE, outline=2.0)


def icon_podium(cv, cx, cy, s):
    u = s * 0.1
    bars = ((-2.4, 0.6, "2"), (0.0, -0.6, "1"), (2.4, 1.4, "3"))
    for bx, top, label in bars:
        box = (cx + (bx - 1.15) * u, cy + top * u, cx + (bx + 1.15) * u, cy + 2.9 * u)
        cv.rounded_rect((box[0] - 2.5, box[1] - 2.5, box[2] + 2.5, box[3] + 2.5), 0.4 * u, OUTLINE)
        cv.rounded_rect(box, 0.3 * u, WHITE)
        text(cv, label, cx + bx * u, cy + (top + 1.1) * u, 0.9 * u,
             common.rgba(common.shade(P["teal"], 0.7)))
    star = []
    for i in range(10):
        r = 1.2 * u if i % 2 == 0 else 0.5 * u
        a = math.radians(-90 + i * 36)
        star.append((cx + r * math.cos(a), cy - 2.2 * u + r * math.sin(a)))
    cv.stroke(star + [star[0]], 5, OUTLINE)
    cv.polygon(star, common.rgba(P["yellow"]))


def icon_share(cv, cx, cy, s):
    u = s * 0.1
    dots = [(cx + 1.5 * u, cy - 1.8 * u), (cx - 1.7 * u, cy), (cx + 1.5 * u, cy + 1.8 * u)]

    def draw(grow, fill):
        cv.stroke([dots[0], dots[1], dots[2]], 0.45 * u + 2 * grow, fill)
        for x, y in dots:
            cv.circle(x, y, 0.95 * u + grow, fill)

    outlined(cv, draw)


def icon_more(cv, cx, cy, s):
    u = s * 0.1
    colours = (P["yellow"], P["red"], P["lime"], P["white"])
    for i, (dx, dy) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        x, y = cx + dx * 1.15 * u, cy + dy * 1.15 * u
        cv.rounded_rect((x - 1.0 * u - 2.5, y - 1.0 * u - 2.5, x + 1.0 * u + 2.5, y + 1.0 * u + 2.5),
                        0.5 * u, OUTLINE)
        cv.rounded_rect((x - 1.0 * u, y - 1.0 * u, x + 1.0 * u, y + 1.0 * u), 0.4 * u,
                        common.rgba(colours[i]))


def icon_play(cv, cx, cy, s):
    r = 0.22 * s
    pts = [(cx - r * 0.75, cy - r), (cx + r, cy), (cx - r * 0.75, cy + r)]

    def draw(grow, fill):
        cv.polygon(pts, fill)
        cv.stroke(pts + [pts[0]], 0.1 * s + 2 * grow, fill)

    outlined(cv, draw, 3.0)


# ---------------------------------------------------------------------------------------------
# Buttons: a normal and a pressed picture each.


def play_button(pressed, label="PLAY"):
    """PLAY, or the same button saying that it goes on with a round that was kept."""
    w, h = 300, 116
    cv = common.Canvas(w, h, SS)
    dy = plate(cv, (0, 0, w, h), 44, P["green"], edge=5.0, pressed=pressed)
    cy = h / 2.0 + dy
    icon_play(cv, 70, cy, 100)
    if label == "PLAY":
        text(cv, label, 186, cy, 46, WHITE, outline=3.5)
    else:
        # Longer words share the room right of the triangle: centred in it, made to fit.
        left, right = 116, w - 22
        text(cv, label, (left + right) / 2.0, cy, 46, WHITE, outline=3.5, max_width=right - left)
    return cv.result()


def shop_button(colour, draw_icon, label, pressed):
    side = 148
    cv = common.Canvas(side, side, SS)
    dy = plate(cv, (0, 0, side, side), 36, colour, pressed=pressed)
    draw_icon(cv, side / 2.0, side * 0.42 + dy, side * 0.62)
    text(cv, label, side / 2.0, side * 0.8 + dy, 20, WHITE, outline=2.5, max_width=side - 26)
    return cv.result()


def round_button(colour, draw_icon, label, pressed):
    w, h, r = 112, 128, 44
    cv = common.Canvas(w, h, SS)
    cx, cy = w / 2.0, r + 3
    cv.circle(cx, cy, r + 3, OUTLINE)
    cv.circle(cx, cy, r - 1, common.rgba(common.shade(colour, 0.72)))
    lip = 5.0 if not pressed else 1.5
    face = common.shade(colour, 0.88) if pressed else colour
    cv.circle(cx, cy - lip / 2.0, r - 1 - lip / 2.0, common.rgba(face))
    draw_icon(cv, cx, cy - lip / 2.0, 2 * r * 0.92)
    text(cv, label, cx, h - 14, 17, WHITE, outline=3.0, max_width=w - 4)
    return cv.result()


SHOP_BUTTONS = [  # (tag, file stem, colour, icon, label)
    (TAG_BALLS, "btnBalls", P["blue"], icon_balls, "BALLS"),
    (TAG_HEROES, "btnHeroes", P["purple"], icon_hero, "HEROES"),
    (TAG_LOTTERY, "btnLottery", P["orange"], icon_gift, "LOTTERY"),
]
ROUND_BUTTONS = [
    (TAG_RANK, "btnRank", P["teal"], icon_podium, "RANK"),
    (TAG_SHARE, "btnShare", P["pink"], icon_share, "SHARE"),
    (TAG_MORE, "btnMore", P["cyan"], icon_more, "MORE"),
]


# ---------------------------------------------------------------------------------------------
# Title pictures.


def backdrop():
    cv = common.Canvas(W, H, 2, common.rgba(P["navy"]))
    # The brick field's lanes, as in a round, fading out towards the buttons.
    lanes = cv.layer()
    for k in range(7):
        if k % 2 == 1:
            x0 = 40 + 77 * k - 38.5
            lanes.rect((x0, 0, x0 + 77, py(560)), common.rgba(P["navy_lane"]))
    cv.put(lanes)
    fade = cv.layer()
    for i in range(12):
        y = py(560) - i * 14
        fade.rect((0, y - 14, W, y), common.rgba(P["navy"], 255 - i * 21))
    cv.put(fade)
    # A glow behind the title.
    glow = cv.layer()
    for i, r in enumerate((250, 200, 150)):
        glow.ellipse((270 - r, py(800) - r * 0.5, 270 + r, py(800) + r * 0.5),
                     common.rgba(P["navy_line"], 60 + 30 * i))
    cv.put(glow)
    # The ground strip where a round's hero walks, under the small buttons.
    cv.rect((0, py(56), W, H), common.rgba(P["navy_ground"]))
    cv.rect((0, py(56) + 4, W, H), common.rgba(common.shade(P["navy_ground"], 0.9)))
    cv.rect((0, py(56), W, py(56) + 4), common.rgba(P["navy_ground_edge"]))
    # Faint dots on the cell corners.
    for k in range(8):
        x = 40 + 77 * k - 38.5
        y = 960 - 77 * 1.5
        while y > 600:
            cv.circle(x, py(y), 2.0, common.rgba(P["navy_line"]))
            y -= 77
    return cv.result()


LOGO_LETTERS = [("Q", P["red"]), ("U", P["orange"]), ("O", P["yellow"]), ("B", P["lime"]),
                ("O", P["cyan"])]


def logo():
    w, h = 470, 150
    size = 92
    stroke = size * 0.26
    spacing = size * 0.1
    outline = 7.0
    depth = 8.0
    widths = [common.GLYPHS[c].width * size + stroke for c, _ in LOGO_LETTERS]
    total = sum(widths) + spacing * (len(widths) - 1)
    cv = common.Canvas(w, h, SS)
    top = (h - size - depth) / 2.0
    x0 = (w - total) / 2.0
    # Three passes over all letters so neighbours share one outline and one shadow.
    for pass_no in range(3):
        x = x0
        for i, (ch, colour) in enumerate(LOGO_LETTERS):
            tilt = (-4, 3, -2, 4, -3)[i]  # a little bounce in the baseline
            y = top + tilt
            if pass_no == 0:
                common.draw_glyph(cv, ch, x + stroke / 2, y + depth, size, stroke + 2 * outline,
                                  OUTLINE)
                common.draw_glyph(cv, ch, x + stroke / 2, y, size, stroke + 2 * outline, OUTLINE)
            elif pass_no == 1:
                common.draw_glyph(cv, ch, x + stroke / 2, y + depth * 0.7, size, stroke,
                                  common.rgba(common.shade(colour, 0.7)))
            else:
                common.draw_glyph(cv, ch, x + stroke / 2, y, size, stroke, common.rgba(colour))
            x += widths[i] + spacing
    # A shine on each letter's upper left, and the O of the middle drawn as a ball's glint.
    shine = cv.layer()
    x = x0
    for i, (ch, _) in enumerate(LOGO_LETTERS):
        y = top + (-4, 3, -2, 4, -3)[i]
        shine.circle(x + stroke * 0.5 + 6, y + 10, stroke * 0.22, WHITE)
        x += widths[i] + spacing
    cv.put(shine, 200)
    return cv.result()


def level_card(caption, accent, crown):
    cv = common.Canvas(CARD_W, CARD_H, SS)
    cv.rounded_rect((0, 0, CARD_W, CARD_H), 22, OUTLINE)
    cv.rounded_rect((4, 4, CARD_W - 4, CARD_H - 4), 18, common.rgba(P["navy_line"]))
    cv.rounded_rect((8, 38, CARD_W - 8, CARD_H - 8), 14, common.rgba(P["navy_deep"]))
    cap_y = 21
    if crown:
        text_w = common.text_width(caption, 20, 20 * BOLD, 20 * 0.12)
        cx = CARD_W / 2.0 + 14
        text(cv, caption, cx, cap_y, 20, common.rgba(accent), outline=2.5)
        kx = cx - text_w / 2.0 - 20
        pts = [(kx - 11, cap_y + 7), (kx - 12, cap_y - 7), (kx - 5.5, cap_y - 1), (kx, cap_y - 9),
               (kx + 5.5, cap_y - 1), (kx + 12, cap_y - 7), (kx + 11, cap_y + 7)]
        cv.stroke(pts + [pts[0]], 5, OUTLINE)
        cv.polygon(pts, common.rgba(accent))
    else:
        text(cv, caption, CARD_W / 2.0, cap_y, 20, common.rgba(accent), outline=2.5)
    return cv.result()


def trail():
    """Dots that thin out behind a flying ball; the ball sits at the right end."""
    w, h = 120, 16
    cv = common.Canvas(w, h, SS)
    layer = cv.layer()
    for i in range(6):
        x = w - 12 - i * 19
        layer.circle(x, h / 2.0, 5.5 - i * 0.7, common.rgba(P["white"], 220 - i * 34))
    cv.put(layer)
    return cv.result()


# ---------------------------------------------------------------------------------------------
# The scene file and the UI file.


def node(kind, **fields):
    base = {"type": kind, "tag": -1, "name": "", "x": 0, "y": 0, "anchor": [0.5, 0.5],
            "scaleX": 1, "scaleY": 1, "rotation": 0, "opacity": 255, "color": [255, 255, 255],
            "visible": True, "z": 0}
    base.update(fields)
    return base


# The top row of a field coming down: (column, movement, number shown or None for an item).
TOP_ROW = [(0, SQUARE_STEPS[1], "12"), (1, TRIANGLES[2], "5"), (2, SQUARE_RED, "23"),
           (3, ITEM_PLUS_ONE, None), (4, SQUARE_STEPS[3], "8"), (5, ITEM_COIN, None),
           (6, SQUARE_STEPS[4], "16")]
TOP_ROW_Y = 918
# Balls on their way up to the row: (x, y, picture, heading in degrees from +x, anticlockwise).
BALLS = [(52, 706, "ball/ball000.png", 78), (492, 604, "ball/ball002.png", 104),
         (44, 560, "ball/ball008.png", 70)]


def title_scene():
    children = [node("ImageView", name="backdrop", image="menu/menuBg.png", x=W // 2, y=H // 2)]
    for i, (col, movement, number) in enumerate(TOP_ROW):
        x = 40 + 77 * col
        brick = node("Armature", name="brick%d" % i, animation="zhuankuaiAnimation",
                     movement=movement, x=x, y=TOP_ROW_Y, z=1)
        if i == 0:
            brick["animation_files"] = BLOCK_FILES
        children.append(brick)
        if number is not None:
            children.append(node("LabelAtlas", name="number%d" % i, image="number/num2.png",
                                 cell=[20, 27], start="0", text=number, x=x, y=TOP_ROW_Y,
                                 z=2))
    # A redirect item turning beside the cards, low on the field.
    children.append(node("Armature", name="redirect", animation="zhuankuaiAnimation",
                         movement=ITEM_REDIRECT, x=494, y=716, scaleX=0.8, scaleY=0.8, z=1))
    for i, (x, y, picture, heading) in enumerate(BALLS):
        rad = math.radians(heading)
        # The trail's right end touches the ball, pointing where it came from.
        tx, ty = x - math.cos(rad) * 62, y - math.sin(rad) * 62
        children.append(node("Sprite", name="trail%d" % i, image="menu/trail.png",
                             x=round(tx, 1), y=round(ty, 1), rotation=-heading, opacity=150,
                             z=2))
        children.append(node("Sprite", name="ball%d" % i, image=picture, x=x, y=y,
                             scaleX=0.13, scaleY=0.13, z=3))
    children.append(node("Sprite", name="logo", image="menu/logo.png", x=W // 2, y=797, z=4))
    children.append(node("Sprite", name="lastCard", image="menu/cardLast.png", x=LAST_X,
                         y=LEVEL_Y + (CARD_NUMBER_FROM_TOP - CARD_H / 2.0), z=4))
    children.append(node("Sprite", name="bestCard", image="menu/cardBest.png", x=BEST_X,
                         y=LEVEL_Y + (CARD_NUMBER_FROM_TOP - CARD_H / 2.0), z=4))
    root = node("Node", name="root", anchor=[0, 0], size=[W, H], children=children)
    return {"format_version": 1, "kind": "scene", "design_size": [W, H], "root": root}


def button_node(tag, name, x, y):
    return node("Button", tag=tag, name=name, x=x, y=y, normal="menu/%s.png" % name,
                pressed="menu/%s_down.png" % name, disabled="")


def menu_ui():
    children = [button_node(TAG_PLAY, "btnPlay", *PLAY_AT)]
    for (tag, name, _, _, _), x in zip(SHOP_BUTTONS, SHOP_XS):
        children.append(button_node(tag, name, x, SHOP_Y))
    for (tag, name, _, _, _), x in zip(ROUND_BUTTONS, ROUND_XS):
        children.append(button_node(tag, name, x, ROUND_Y))
    root = node("Layer", name="root", anchor=[0, 0], size=[W, H], children=children)
    return {"format_version": 1, "kind": "ui", "design_size": [W, H], "root": root}


def dump(doc):
    text_ = json.dumps(doc, indent=2)
    # Keep short lists ([x, y], colours, file triples) on one line for readable diffs.
    text_ = re.sub(r"\[\s+([-0-9.,\s]+?)\s+\]",
                   lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]",
                   text_)
    text_ = re.sub(r"\[\s+(\"[^\]]+?\")\s+\]",
                   lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]",
                   text_)
    return text_ + "\n"


def generate(out_dir):
    menu = os.path.join(out_dir, "menu")
    written = [
        common.save_png(backdrop(), os.path.join(menu, "menuBg.png")),
        common.save_png(logo(), os.path.join(menu, "logo.png")),
        common.save_png(level_card("LAST", P["cyan"], False), os.path.join(menu, "cardLast.png")),
        common.save_png(level_card("BEST", P["yellow"], True), os.path.join(menu, "cardBest.png")),
        common.save_png(trail(), os.path.join(menu, "trail.png")),
    ]
    for pressed, suffix in ((False, ""), (True, "_down")):
        written.append(common.save_png(play_button(pressed),
                                       os.path.join(menu, "btnPlay%s.png" % suffix)))
        written.append(common.save_png(play_button(pressed, "CONTINUE"),
                                       os.path.join(menu, "btnContinue%s.png" % suffix)))
        for _, name, colour, icon, label in SHOP_BUTTONS:
            written.append(common.save_png(shop_button(colour, icon, label, pressed),
                                           os.path.join(menu, "%s%s.png" % (name, suffix))))
        for _, name, colour, icon, label in ROUND_BUTTONS:
            written.append(common.save_png(round_button(colour, icon, label, pressed),
                                           os.path.join(menu, "%s%s.png" % (name, suffix))))
    publish = os.path.join(out_dir, "publish")
    written.append(common.write_text(os.path.join(publish, "00fmScene.json"), dump(title_scene())))
    written.append(common.write_text(os.path.join(publish, "tumboUi_5.json"), dump(menu_ui())))
    return written
