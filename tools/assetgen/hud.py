"""The round's HUD: its UI file, the x2 button and hints, the pause, help and revive dialogs."""

import json
import os

from PIL import Image

from assetgen import animations, common, kinds

P = common.PALETTE
W, H = 540, 960
SS = 4
OUTLINE = common.rgba(P["outline"])
WHITE = common.rgba(P["white"])
BOLD = common.CAPTION_BOLD


# ---------------------------------------------------------------------------------------------
# Drawing helpers.


text = common.centred_text


# The least room between a card's text and its side borders.
TEXT_MARGIN = 36


def fitting_size(lines, size, room):
    """The largest size up to `size` at which every line fits `room` pixels."""
    while size > 6 and max(common.text_width(line, size, size * BOLD, size * 0.12)
                           for line in lines) > room:
        size *= 0.96
    return size


def left_text(cv, words, left, cy, room, size=20.0, fill=WHITE):
    """One line starting at `left`, shrunk from `size` until it fits `room` pixels."""
    size = fitting_size([words], size, room)
    width = common.text_width(words, size, size * BOLD, size * 0.12)
    text(cv, words, left + width / 2.0, cy, size, fill)


def round_plate(s, colour, shade=0.72, lift=2.5, inset=6.5):
    """A round button `s` across: the outline, a shaded ring and the face `lift` above its
    middle, `inset` in from the edge. The icon goes on the face."""
    cv = common.Canvas(s, s, SS)
    cv.circle(s / 2, s / 2, s / 2, OUTLINE)
    cv.circle(s / 2, s / 2, s / 2 - 4, common.rgba(common.shade(colour, shade)))
    cv.circle(s / 2, s / 2 - lift, s / 2 - inset, common.rgba(colour))
    return cv


def plate(cv, box, radius, colour, edge=4.0):
    common.plate(cv, box, radius, colour, edge, lip_shade=0.78)


def panel(w, h, accent, title, title_size=34):
    """A dialog card: navy body, outline, a coloured title bar with the title in white."""
    cv = common.Canvas(w, h, SS)
    cv.rounded_rect((0, 0, w, h), 30, OUTLINE)
    cv.rounded_rect((5, 5, w - 5, h - 5), 26, common.rgba(P["navy_line"]))
    cv.rounded_rect((9, 9, w - 9, h - 9), 22, common.rgba(P["navy"]))
    bar = 76
    cv.rounded_rect((9, 9, w - 9, 9 + bar), 22, common.rgba(common.shade(accent, 0.78)))
    cv.rounded_rect((9, 9, w - 9, 9 + bar - 6), 22, common.rgba(accent))
    cv.rect((9, 9 + bar - 22, w - 9, 9 + bar), common.rgba(common.shade(accent, 0.78)))
    cv.rect((9, 9 + bar - 22, w - 9, 9 + bar - 6), common.rgba(accent))
    text(cv, title, w / 2.0, 9 + (bar - 6) / 2.0, title_size, WHITE, outline=3.0)
    return cv


def icon_button(size, colour, draw_icon):
    """A square rounded button with an icon drawn in white on it."""
    cv = common.Canvas(size, size, SS)
    plate(cv, (0, 0, size, size), size * 0.28, colour)
    draw_icon(cv, size / 2.0, size / 2.0 - size * 0.03, size)
    return cv.result()


def wide_button(w, h, colour, label, draw_icon=None):
    cv = common.Canvas(w, h, SS)
    plate(cv, (0, 0, w, h), h * 0.34, colour)
    cy = h / 2.0 - h * 0.04
    size = h * 0.34
    room = w - 2 * h * 0.3
    if draw_icon:
        icon_w = h * 0.5
        room -= icon_w + 10
        while size > 6 and common.text_width(label, size, size * BOLD, size * 0.12) + 4 > room:
            size *= 0.96
        label_w = common.text_width(label, size, size * BOLD, size * 0.12)
        left = (w - icon_w - 10 - label_w) / 2.0
        draw_icon(cv, left + icon_w / 2.0, cy, h)
        text(cv, label, left + icon_w + 10 + label_w / 2.0, cy, size, WHITE, outline=2.0)
    else:
        text(cv, label, w / 2.0, cy, size, WHITE, outline=2.0, max_width=room)
    return cv.result()


# Icons: each draws centred on (cx, cy) for a button of side s, in white with a dark rim.


def icon_pause(cv, cx, cy, s):
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        for dx in (-0.13, 0.13):
            cv.stroke([(cx + dx * s, cy - 0.18 * s), (cx + dx * s, cy + 0.18 * s)],
                      0.13 * s + 2 * grow, fill)


def icon_question(cv, cx, cy, s):
    text(cv, "?", cx, cy, 0.46 * s, WHITE, outline=2.5)


def icon_play(cv, cx, cy, s):
    r = 0.2 * s
    pts = [(cx - r * 0.7, cy - r), (cx + r, cy), (cx - r * 0.7, cy + r)]
    cv.polygon(pts, OUTLINE)
    cv.stroke(pts + [pts[0]], 0.08 * s + 5, OUTLINE)
    cv.polygon(pts, WHITE)
    cv.stroke(pts + [pts[0]], 0.08 * s, WHITE)


def _speaker(cv, cx, cy, s, fill, grow):
    u = 0.1 * s
    body = [(cx - 2.6 * u, cy - 0.9 * u), (cx - 1.4 * u, cy - 0.9 * u), (cx, cy - 2.2 * u),
            (cx, cy + 2.2 * u), (cx - 1.4 * u, cy + 0.9 * u), (cx - 2.6 * u, cy + 0.9 * u)]
    cv.polygon(body, fill)
    cv.stroke(body + [body[0]], 0.05 * s + 2 * grow, fill)


def icon_sound_on(cv, cx, cy, s):
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        _speaker(cv, cx - 0.04 * s, cy, s, fill, grow)
        for r in (0.12, 0.22):
            cv.stroke(common.arc(cx - 0.02 * s, cy, r * s, r * s, -45, 45, 12),
                      0.06 * s + 2 * grow, fill)


def icon_sound_off(cv, cx, cy, s):
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        _speaker(cv, cx - 0.08 * s, cy, s, fill, grow)
        d = 0.08 * s
        ox = cx + 0.17 * s
        cv.stroke([(ox - d, cy - d), (ox + d, cy + d)], 0.06 * s + 2 * grow, fill)
        cv.stroke([(ox + d, cy - d), (ox - d, cy + d)], 0.06 * s + 2 * grow, fill)


def icon_home(cv, cx, cy, s):
    u = 0.1 * s
    roof = [(cx - 2.6 * u, cy - 0.2 * u), (cx, cy - 2.5 * u), (cx + 2.6 * u, cy - 0.2 * u)]
    house = [(cx - 1.8 * u, cy - 0.6 * u), (cx + 1.8 * u, cy - 0.6 * u),
             (cx + 1.8 * u, cy + 2.2 * u), (cx - 1.8 * u, cy + 2.2 * u)]
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        cv.stroke(roof, 0.08 * s + 2 * grow, fill)
        cv.polygon(house, fill)
        cv.stroke(house + [house[0]], 0.04 * s + 2 * grow, fill)
    door = common.rgba(common.shade(P["red"], 0.78))
    cv.rounded_rect((cx - 0.55 * u, cy + 0.6 * u, cx + 0.55 * u, cy + 2.2 * u), 0.3 * u, door)


def icon_back(cv, cx, cy, s):
    u = 0.1 * s
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        cv.stroke([(cx + 0.6 * u, cy - 1.8 * u), (cx - 1.4 * u, cy), (cx + 0.6 * u, cy + 1.8 * u)],
                  0.11 * s + 2 * grow, fill)
        cv.stroke([(cx - 1.2 * u, cy), (cx + 2.0 * u, cy)], 0.11 * s + 2 * grow, fill)


def icon_video(cv, cx, cy, h):
    """A small screen with a play mark, for the watch-a-video button."""
    w2, h2 = 0.26 * h, 0.19 * h
    cv.rounded_rect((cx - w2 - 2, cy - h2 - 2, cx + w2 + 2, cy + h2 + 2), 7, OUTLINE)
    cv.rounded_rect((cx - w2, cy - h2, cx + w2, cy + h2), 5, WHITE)
    r = 0.1 * h
    tri = [(cx - r * 0.6, cy - r), (cx + r, cy), (cx - r * 0.6, cy + r)]
    cv.polygon(tri, common.rgba(common.shade(P["green"], 0.78)))


def coin(cv, cx, cy, r):
    cv.circle(cx, cy, r, OUTLINE)
    cv.circle(cx, cy, r - 2, common.rgba(common.shade(P["yellow"], 0.78)))
    cv.circle(cx, cy - 1, r - 4, common.rgba(P["yellow"]))
    cv.stroke([(cx, cy - r * 0.42), (cx, cy + r * 0.32)], r * 0.28,
              common.rgba(common.shade(P["yellow"], 0.78)))


def brick(cv, cx, cy, side, colour, number):
    cv.rounded_rect((cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2), 8, OUTLINE)
    cv.rounded_rect((cx - side / 2 + 3, cy - side / 2 + 3, cx + side / 2 - 3, cy + side / 2 - 3), 6,
                    common.rgba(colour))
    text(cv, number, cx, cy, side * 0.4, WHITE, outline=2.0)


def round_item(cv, cx, cy, r, colour, mark):
    cv.circle(cx, cy, r, OUTLINE)
    cv.circle(cx, cy, r - 3, common.rgba(colour))
    text(cv, mark, cx, cy, r * 0.9, WHITE, outline=1.5)


# ---------------------------------------------------------------------------------------------
# The HUD's own pictures.


def pause_button():
    return icon_button(60, P["blue"], icon_pause)


def help_button():
    return icon_button(60, P["purple"], icon_question)


def coin_icon():
    cv = common.Canvas(32, 32, SS)
    coin(cv, 16, 16, 15)
    return cv.result()


def best_caption():
    cv = common.Canvas(64, 20, SS)
    text(cv, "BEST", 32, 10, 13, common.rgba(P["grey"]), outline=1.5)
    return cv.result()


def double_skill_button():
    """The x2 button, 84 x 84: drawn in bright colours, since the game tints it grey or red."""
    s = 84
    cv = common.Canvas(s, s, SS)
    cv.circle(s / 2, s / 2, s / 2, OUTLINE)
    cv.circle(s / 2, s / 2, s / 2 - 4, common.rgba(common.shade(P["orange"], 0.78)))
    cv.circle(s / 2, s / 2 - 3, s / 2 - 7, common.rgba(P["orange"]))
    # A lightning flash behind the mark.
    bolt = [(48, 10), (28, 44), (41, 44), (34, 74), (58, 36), (45, 36), (52, 10)]
    cv.polygon(bolt, common.rgba(P["yellow"]))
    text(cv, "x2", s / 2, s / 2 - 2, 30, WHITE, outline=3.5)
    return cv.result()


def hint(lines, accent):
    """A speech bubble, 300 x 110, whose tail points down-right to the x2 button."""
    w, h = 300, 110
    cv = common.Canvas(w, h, SS)
    body = (4, 4, w - 30, h - 28)
    tail = [(w - 110, h - 34), (w - 4, h - 4), (w - 62, h - 34)]
    for grow, fill in ((4, OUTLINE), (0, common.rgba(P["white"]))):
        cv.rounded_rect((body[0] - grow, body[1] - grow, body[2] + grow, body[3] + grow),
                        22 + grow, fill)
        cv.polygon(tail, fill)
        cv.stroke(tail + [tail[0]], 2 + 2 * grow, fill)
    cv.rounded_rect((body[0] + 6, body[3] - 10, body[2] - 6, body[3] - 4), 3,
                    common.rgba(P["light"]))
    mid_x = (body[0] + body[2]) / 2.0
    room = body[2] - body[0] - 28
    if len(lines) == 1:
        text(cv, lines[0], mid_x, (body[1] + body[3]) / 2.0 - 2, 26, common.rgba(accent),
             max_width=room)
    else:
        text(cv, lines[0], mid_x, body[1] + 24, 22, common.rgba(accent), max_width=room)
        text(cv, lines[1], mid_x, body[1] + 54, 15, common.rgba(P["navy"]), max_width=room)
    return cv.result()


# ---------------------------------------------------------------------------------------------
# Pause dialog.


def pause_panel():
    w, h = 420, 260
    cv = panel(w, h, P["blue"], "PAUSED")
    text(cv, "THE ROUND WAITS FOR YOU", w / 2.0, 140, 17, common.rgba(P["light"]))
    # Words only, no button shapes: the real buttons are the three at the top of the screen.
    # Both lines take the size that keeps the longer one clear of the card's borders.
    guide = ["TOP LEFT: GO ON, SOUND, SETTINGS", "TOP RIGHT: BACK TO THE MENU"]
    size = fitting_size(guide, 15, w - 2 * TEXT_MARGIN)
    for line, y in zip(guide, (184, 218)):
        text(cv, line, w / 2.0, y, size, common.rgba(P["grey"]))
    return cv.result()


# ---------------------------------------------------------------------------------------------
# Help page.

HELP_ROWS = [
    ("aim", ["DRAG DOWN TO AIM,", "LET GO TO SHOOT"]),
    ("bricks", ["SQUARES AND TRIANGLES", "BREAK AT THEIR LAST HIT"]),
    ("plus", ["+1 BALL FOR THE", "SHOTS TO COME"]),
    ("coin", ["COINS BUY NEW BALLS", "AND NEW HEROES"]),
    ("beams", ["A BEAM HITS EVERY BRICK", "IN ITS ROW OR COLUMN"]),
    ("redirect", ["THE SWIRL SENDS A BALL", "UP IN A NEW DIRECTION"]),
    ("x2", ["x2: EVERY HIT COUNTS", "TWICE FOR ONE LEVEL"]),
    ("line", ["A BRICK AT THE RED", "LINE ENDS THE ROUND"]),
]


def paste(cv, img, cx, cy, scale):
    """Puts a finished picture, scaled, centred on (cx, cy)."""
    w = max(1, int(round(img.width * scale * cv.ss)))
    h = max(1, int(round(img.height * scale * cv.ss)))
    big = img.resize((w, h), Image.LANCZOS)
    over = cv.layer()
    over.img.alpha_composite(big, (int(round(cx * cv.ss - w / 2.0)),
                                   int(round(cy * cv.ss - h / 2.0))))
    cv.put(over)


def field_brick(cv, kind, cx, cy, scale, number):
    """A brick as the field draws it (the field's own picture), with its number."""
    colour = animations.BRICK_COLORS[0]
    if kinds.is_square(kind):
        paste(cv, animations.brick_square(colour), cx, cy, scale)
        text(cv, number, cx, cy, 30 * scale, WHITE, outline=2.0)
        return
    paste(cv, animations.brick_triangle(kind, colour), cx, cy, scale)
    # The number stands in the solid half, as on the field (y grows downwards here).
    ox, oy = kinds.kind(kind)["numberOffset"]
    text(cv, number, cx + ox * scale, cy - oy * scale, 22 * scale, WHITE, outline=1.5)


def field_item(cv, kind, cx, cy):
    """An item medallion as the field draws it (its picture, at the field's 0.8 and a bit)."""
    paste(cv, animations.item_picture(kind), cx, cy, 0.95)


def help_icon(cv, kind, cx, cy):
    if kind == "aim":
        for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
            cv.stroke([(cx - 20, cy + 18), (cx + 16, cy - 18)], 6 + 2 * grow, fill)
            head = [(cx + 2, cy - 20), (cx + 18, cy - 20), (cx + 18, cy - 4)]
            cv.stroke(head, 6 + 2 * grow, fill)
        cv.circle(cx - 20, cy + 18, 8, common.rgba(P["cyan"]))
    elif kind == "bricks":
        field_brick(cv, 0, cx - 25, cy, 0.6, "3")
        field_brick(cv, 2, cx + 25, cy, 0.6, "2")
    elif kind == "plus":
        field_item(cv, 5, cx, cy)
    elif kind == "coin":
        field_item(cv, 9, cx, cy)
    elif kind == "beams":
        field_item(cv, 6, cx - 24, cy)
        field_item(cv, 7, cx + 24, cy)
    elif kind == "redirect":
        field_item(cv, 8, cx, cy)
    elif kind == "x2":
        cv.circle(cx, cy, 24, OUTLINE)
        cv.circle(cx, cy, 21, common.rgba(P["orange"]))
        text(cv, "x2", cx, cy, 17, WHITE, outline=2.0)
    elif kind == "line":
        field_brick(cv, 0, cx, cy - 12, 0.5, "1")
        x = cx - 34
        while x < cx + 34:
            cv.stroke([(x, cy + 22), (x + 9, cy + 22)], 4, common.rgba(P["red"]))
            x += 17


def help_page():
    w, h = 480, 760
    cv = panel(w, h, P["purple"], "HOW TO PLAY")
    top, row_h = 100, 80
    icon_x = 76
    # The words take the room right of the icons, clear of the lane's end, all at one size.
    text_left, text_right = 132, w - 32
    mid = (text_left + text_right) / 2.0
    size = fitting_size([line for _, pair in HELP_ROWS for line in pair], 18,
                        text_right - text_left)
    for i, (kind, lines) in enumerate(HELP_ROWS):
        y = top + i * row_h
        if i % 2 == 0:
            cv.rounded_rect((24, y, w - 24, y + row_h - 6), 16, common.rgba(P["navy_lane"]))
        cy = y + (row_h - 6) / 2.0
        help_icon(cv, kind, icon_x, cy)
        text(cv, lines[0], mid, cy - 14, size, WHITE)
        text(cv, lines[1], mid, cy + 14, size, common.rgba(P["light"]))
    return cv.result()


# ---------------------------------------------------------------------------------------------
# Revive offer.


def revive_panel():
    # The HUD lays the two buttons over the lower part, their centres at y 410 on the screen,
    # 280 pixels below the top of this panel centred at y 480: the text stays above them.
    w, h = 440, 420
    cv = panel(w, h, P["green"], "KEEP GOING?")
    # A heart with a plus: one more life.
    cx, cy = w / 2.0, 126
    heart = common.arc(cx - 18, cy - 6, 20, 20, 135, 315) + common.arc(cx + 18, cy - 6, 20, 20,
                                                                        225, 405)
    heart_pts = heart + [(cx, cy + 34)]
    cv.polygon(heart_pts, OUTLINE)
    cv.stroke(heart_pts + [heart_pts[0]], 8, OUTLINE)
    cv.polygon(heart_pts, common.rgba(P["red"]))
    text(cv, "+", cx, cy - 2, 26, WHITE, outline=2.5)
    text(cv, "WATCH A VIDEO TO CLEAR", w / 2.0, 180, 17, WHITE)
    text(cv, "THE BOTTOM OF THE FIELD", w / 2.0, 204, 17, common.rgba(P["light"]))
    return cv.result()


def revive_watch():
    return wide_button(200, 84, P["green"], "REVIVE", icon_video)


def revive_give_up():
    return wide_button(200, 84, P["grey"], "NO THANKS")


# ---------------------------------------------------------------------------------------------
# The UI file of the HUD: pause and help buttons, the round's coins, decoration.

TAG_PAUSE = 1000
TAG_HELP = 1001
TAG_ROUND_COINS = 527
TOP_ROW_Y = 915


def node(kind, **fields):
    base = {"type": kind, "tag": -1, "name": "", "x": 0, "y": 0, "scaleX": 1, "scaleY": 1,
            "rotation": 0, "opacity": 255, "color": [255, 255, 255], "visible": True, "z": 0}
    base.update(fields)
    return base


def ui_file():
    children = [
        node("Button", tag=TAG_PAUSE, name="pause", x=40, y=TOP_ROW_Y, anchor=[0.5, 0.5],
             normal="ui/pause.png", pressed="", disabled=""),
        node("Button", tag=TAG_HELP, name="help", x=108, y=TOP_ROW_Y, anchor=[0.5, 0.5],
             normal="ui/help.png", pressed="", disabled=""),
        node("ImageView", name="roundCoinIcon", image="ui/coin.png", x=452, y=TOP_ROW_Y,
             anchor=[0.5, 0.5]),
        node("TextBMFont", tag=TAG_ROUND_COINS, name="roundCoins", font="fonts/hud.fnt", text="0",
             x=474, y=TOP_ROW_Y, anchor=[0, 0.5]),
        node("ImageView", name="bestCaption", image="ui/best.png", x=490, y=852,
             anchor=[0.5, 0.5]),
        node("ImageView", name="walletCoin", image="ui/coin.png", x=18, y=40, anchor=[0.5, 0.5],
             scaleX=0.8, scaleY=0.8),
    ]
    root = node("Layer", name="root", anchor=[0, 0], size=[W, H], children=children)
    doc = {"format_version": 1, "kind": "ui", "design_size": [W, H], "root": root}
    return json.dumps(doc, indent=2) + "\n"


def generate(out_dir):
    pictures = [
        ("ui/pause.png", pause_button()),
        ("ui/help.png", help_button()),
        ("ui/coin.png", coin_icon()),
        ("ui/best.png", best_caption()),
        ("ball/f004.png", double_skill_button()),
        ("block/tishi.png", hint(["x2 IS READY!"], P["orange"])),
        ("block/hit_first.png", hint(["NEW: x2 POWER", "TAP IT: EVERY HIT COUNTS 2"],
                                     P["orange"])),
        ("block/hit.png", hint(["x2 CHARGED!", "TAP IT TO USE THE CHARGE"], P["green"])),
        ("block/stop01.png", pause_panel()),
        ("block/stop02.png", icon_button(84, P["red"], icon_home)),
        ("block/stop03.png", icon_button(84, P["green"], icon_play)),
        ("block/stop04.png", icon_button(84, P["blue"], icon_sound_on)),
        ("block/stop05.png", icon_button(84, P["grey"], icon_sound_off)),
        ("ball/about.png", help_page()),
        ("ball/back0.png", icon_button(64, P["purple"], icon_back)),
        ("block/replay02.png", revive_watch()),
        ("block/replay03.png", revive_panel()),
        ("block/replay04.png", revive_give_up()),
    ]
    written = [common.save_png(img, os.path.join(out_dir, name)) for name, img in pictures]
    written.append(common.write_text(os.path.join(out_dir, "publish", "tumboUi_1.json"), ui_file()))
    return written
