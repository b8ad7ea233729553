"""The store panel after a round and the lottery: pictures, UI and scene files, bottle, sparks."""

import json
import math
import os

from assetgen import animations, common

P = common.PALETTE
W, H = 540, 960
SS = 4
OUTLINE = common.rgba(P["outline"])
WHITE = common.rgba(P["white"])


def fy(y):
    """Screen y (picture rows, top down) of a design y (bottom up)."""
    return H - y


# ---------------------------------------------------------------------------------------------
# Drawing helpers.


text = common.centred_text


def plate(cv, box, radius, colour, edge=4.0):
    common.plate(cv, box, radius, colour, edge, lip_shade=0.78)


def well(cv, box, radius, rim):
    """A sunken dark field with a bright rim, where a number sits."""
    x0, y0, x1, y1 = box
    cv.rounded_rect(box, radius, OUTLINE)
    cv.rounded_rect((x0 + 3, y0 + 3, x1 - 3, y1 - 3), radius - 3, common.rgba(rim))
    cv.rounded_rect((x0 + 7, y0 + 7, x1 - 7, y1 - 7), radius - 7, common.rgba(P["navy_deep"]))


def card(w, h, accent, title, title_size=34, title_shift=0.0):
    """A dialog card: navy body, outline, a coloured title bar with the title in white."""
    cv = common.Canvas(w, h, SS)
    cv.rounded_rect((0, 0, w, h), 30, OUTLINE)
    cv.rounded_rect((5, 5, w - 5, h - 5), 26, common.rgba(P["navy_line"]))
    cv.rounded_rect((9, 9, w - 9, h - 9), 22, common.rgba(P["navy"]))
    bar = 76
    dark = common.rgba(common.shade(accent, 0.78))
    cv.rounded_rect((9, 9, w - 9, 9 + bar), 22, dark)
    cv.rounded_rect((9, 9, w - 9, 9 + bar - 6), 22, common.rgba(accent))
    cv.rect((9, 9 + bar - 22, w - 9, 9 + bar), dark)
    cv.rect((9, 9 + bar - 22, w - 9, 9 + bar - 6), common.rgba(accent))
    text(cv, title, w / 2.0 + title_shift, 9 + (bar - 6) / 2.0, title_size, WHITE, outline=3.0,
         max_width=w - 60 - 2 * abs(title_shift))
    return cv


def coin(cv, cx, cy, r):
    cv.circle(cx, cy, r, OUTLINE)
    cv.circle(cx, cy, r - 2, common.rgba(common.shade(P["yellow"], 0.78)))
    cv.circle(cx, cy - 1, r - 4, common.rgba(P["yellow"]))
    cv.stroke([(cx, cy - r * 0.42), (cx, cy + r * 0.32)], r * 0.28,
              common.rgba(common.shade(P["yellow"], 0.78)))


def crown(cv, cx, cy, s):
    """A crown of width s for the best level."""
    u = s / 10.0
    pts = [(cx - 5 * u, cy + 3 * u), (cx - 5 * u, cy - 3 * u), (cx - 2.5 * u, cy),
           (cx, cy - 4.5 * u), (cx + 2.5 * u, cy), (cx + 5 * u, cy - 3 * u),
           (cx + 5 * u, cy + 3 * u)]
    cv.polygon(pts, OUTLINE)
    cv.stroke(pts + [pts[0]], 2.2 * u, OUTLINE)
    cv.polygon(pts, common.rgba(P["yellow"]))
    cv.stroke(pts + [pts[0]], 0.8 * u, common.rgba(P["yellow"]))
    cv.rect((cx - 5 * u, cy + 1.6 * u, cx + 5 * u, cy + 3 * u),
            common.rgba(common.shade(P["yellow"], 0.78)))
    for dx in (-5, 0, 5):
        cv.circle(cx + dx * u, cy - (3 if dx else 4.5) * u - 0.8 * u, 0.9 * u,
                  common.rgba(P["red"]))


def flag(cv, cx, cy, s):
    """A level flag on a pole."""
    u = s / 10.0
    for grow, fill in ((2.0, OUTLINE), (0.0, WHITE)):
        cv.stroke([(cx - 3 * u, cy + 4.5 * u), (cx - 3 * u, cy - 4.5 * u)], 1.2 * u + 2 * grow,
                  fill)
    pts = [(cx - 2.6 * u, cy - 4.6 * u), (cx + 4.5 * u, cy - 2.6 * u), (cx - 2.6 * u, cy - 0.4 * u)]
    cv.polygon(pts, OUTLINE)
    cv.stroke(pts + [pts[0]], 1.5 * u, OUTLINE)
    cv.polygon(pts, common.rgba(P["red"]))


def play_mark(cv, cx, cy, r, fill):
    tri = [(cx - r * 0.6, cy - r), (cx + r, cy), (cx - r * 0.6, cy + r)]
    cv.polygon(tri, fill)


def screen_icon(cv, cx, cy, s, body=WHITE, mark=None):
    """A small screen with a play mark: a rewarded video."""
    w2, h2 = 0.5 * s, 0.36 * s
    cv.rounded_rect((cx - w2 - 3, cy - h2 - 3, cx + w2 + 3, cy + h2 + 3), 9, OUTLINE)
    cv.rounded_rect((cx - w2, cy - h2, cx + w2, cy + h2), 7, body)
    play_mark(cv, cx, cy, 0.2 * s, mark or common.rgba(common.shade(P["green"], 0.78)))


def check(cv, cx, cy, s, fill=WHITE):
    pts = [(cx - 0.4 * s, cy), (cx - 0.1 * s, cy + 0.3 * s), (cx + 0.45 * s, cy - 0.35 * s)]
    cv.stroke(pts, 0.18 * s + 5, OUTLINE)
    cv.stroke(pts, 0.18 * s, fill)


def ball_disc(cv, cx, cy, r, colour):
    cv.circle(cx, cy, r, OUTLINE)
    cv.circle(cx, cy, r - 2, common.rgba(colour))
    cv.circle(cx - r * 0.3, cy - r * 0.3, r * 0.28, common.rgba(common.shade(colour, 1.45)))


def wide_button(w, h, colour, label, icon=None, sub=None):
    """A rounded button with a label (and an icon to its left, a second line under it)."""
    cv = common.Canvas(w, h, SS)
    plate(cv, (0, 0, w, h), h * 0.34, colour)
    cy = h / 2.0 - h * 0.05
    size = h * (0.3 if sub else 0.36)
    room = w - h * 0.6
    left = h * 0.3
    if icon:
        icon_w = h * 0.55
        icon(cv, left + icon_w / 2.0, cy, h * 0.55)
        left += icon_w + 8
        room -= icon_w + 8
    mid = left + room / 2.0
    if sub:
        text(cv, label, mid, cy - h * 0.13, size, WHITE, outline=2.0, max_width=room)
        text(cv, sub, mid, cy + h * 0.2, size * 0.62, common.rgba(common.shade(colour, 1.7)),
             max_width=room)
    else:
        text(cv, label, mid, cy, size, WHITE, outline=2.0, max_width=room)
    return cv.result()


def tile_button(w, h, colour, label, icon):
    """A square-ish button: a big icon with a small caption under it."""
    cv = common.Canvas(w, h, SS)
    plate(cv, (0, 0, w, h), 22, colour)
    icon(cv, w / 2.0, h * 0.4, h * 0.42)
    text(cv, label, w / 2.0, h * 0.76, h * 0.15, WHITE, outline=1.5, max_width=w - 16)
    return cv.result()


# Icons for the tile buttons: each draws centred on (cx, cy) at size s.


def icon_balls(cv, cx, cy, s):
    ball_disc(cv, cx - s * 0.28, cy + s * 0.12, s * 0.3, P["cyan"])
    ball_disc(cv, cx + s * 0.28, cy + s * 0.12, s * 0.3, P["pink"])
    ball_disc(cv, cx, cy - s * 0.22, s * 0.3, P["yellow"])


def icon_trophy(cv, cx, cy, s):
    u = s / 10.0
    gold = common.rgba(P["yellow"])
    dark = common.rgba(common.shade(P["yellow"], 0.78))
    for grow, fill in ((2.5, OUTLINE), (0.0, gold)):
        cv.ring(cx - 4.2 * u, cy - 2.2 * u, 2.0 * u, 1.0 * u + 2 * grow, fill)
        cv.ring(cx + 4.2 * u, cy - 2.2 * u, 2.0 * u, 1.0 * u + 2 * grow, fill)
    cup = [(cx - 3.6 * u, cy - 4.8 * u), (cx + 3.6 * u, cy - 4.8 * u), (cx + 2.8 * u, cy + 0.6 * u),
           (cx, cy + 1.8 * u), (cx - 2.8 * u, cy + 0.6 * u)]
    cv.polygon(cup, OUTLINE)
    cv.stroke(cup + [cup[0]], 5, OUTLINE)
    cv.polygon(cup, gold)
    cv.rounded_rect((cx - 0.8 * u - 2.5, cy + 1.0 * u, cx + 0.8 * u + 2.5, cy + 3.6 * u), 2,
                    OUTLINE)
    cv.rect((cx - 0.8 * u, cy + 1.2 * u, cx + 0.8 * u, cy + 3.4 * u), dark)
    cv.rounded_rect((cx - 3.4 * u - 2.5, cy + 3.2 * u - 2.5, cx + 3.4 * u + 2.5, cy + 5 * u + 2.5),
                    4, OUTLINE)
    cv.rounded_rect((cx - 3.4 * u, cy + 3.2 * u, cx + 3.4 * u, cy + 5 * u), 3, dark)
    text(cv, "1", cx, cy - 1.8 * u, 3.4 * u, WHITE, outline=1.5)


def icon_share(cv, cx, cy, s):
    u = s / 10.0
    nodes = [(cx + 3.2 * u, cy - 3.4 * u), (cx - 3.4 * u, cy), (cx + 3.2 * u, cy + 3.4 * u)]
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        cv.stroke(nodes, 1.0 * u + 2 * grow, fill)
        for x, y in nodes:
            cv.circle(x, y, 1.9 * u + grow, fill)


def icon_tv(cv, cx, cy, s):
    screen_icon(cv, cx, cy + s * 0.05, s * 0.95)
    for dx in (-1, 1):
        cv.stroke([(cx, cy - s * 0.42), (cx + dx * s * 0.2, cy - s * 0.62)], 6, OUTLINE)
        cv.stroke([(cx, cy - s * 0.42), (cx + dx * s * 0.2, cy - s * 0.62)], 2.5, WHITE)


# ---------------------------------------------------------------------------------------------
# Store panel (after every round). Design positions the game fixes: the level number at
# (270, 635), the coins at (200, 562), the best level at (400, 562); the panel is drawn under
# a 160 black veil, the card and the buttons over it.

LEVEL_Y = 635
SMALL_Y = 562
COINS_X = 200
BEST_X = 400
CARD = (20, 40, 520, 880)  # design x0, y0, x1, y1 of the result card


def store_background():
    """A bright field of flying balls and bricks; the veil and the card cover most of it."""
    cv = common.Canvas(W, H, 2, background=common.rgba(P["navy"]))
    for i in range(0, 12):
        y = i * 90 - 30
        cv.rect((0, y, W, y + 45), common.rgba(P["navy_lane"]))
    colours = [P["red"], P["orange"], P["yellow"], P["green"], P["cyan"], P["blue"],
               P["purple"], P["pink"]]
    for i in range(22):
        x = (i * 137) % W
        y = (i * 251) % H
        c = colours[i % len(colours)]
        if i % 3 == 0:
            cv.rounded_rect((x - 30, y - 30, x + 30, y + 30), 10, common.rgba(c))
        else:
            ball_disc(cv, x, y, 14 + (i % 4) * 4, c)
    return cv.result()


def store_card():
    """The result card: title, the level well, the coin and best wells, the video strip."""
    x0, y0, x1, y1 = CARD
    w, h = x1 - x0, y1 - y0
    cv = card(w, h, P["blue"], "ROUND OVER", 38)
    text(cv, "HERE IS HOW YOU DID", w / 2.0, 128, 18, common.rgba(P["light"]))

    def at(x, y):  # design point -> card picture point
        return x - x0, (y1 - y)

    # Level reached: the biggest well, its small caption and flag above the biggest number on
    # the card (the HUD's level digits, drawn at 1.35 by the panel).
    lx, ly = at(270, LEVEL_Y)
    well(cv, (lx - 125, ly - 97, lx + 125, ly + 43), 24, P["cyan"])
    flag(cv, lx - 46, ly - 70, 24)
    text(cv, "LEVEL", lx + 10, ly - 70, 18, common.rgba(P["cyan"]))

    # Coins and best level, side by side.
    for x, rim, label in ((COINS_X, P["yellow"], "COINS"), (BEST_X, P["orange"], "BEST")):
        cx, cy = at(x, SMALL_Y)
        well(cv, (cx - 82, cy - 28, cx + 82, cy + 28), 18, rim)
        if label == "COINS":
            coin(cv, cx - 56, cy, 15)
        else:
            crown(cv, cx - 56, cy, 30)
        text(cv, label, cx, cy + 46, 16, common.rgba(rim))

    # The video strip: a lighter band the two video buttons sit on.
    vx0, vy = at(40, 486)
    cv.rounded_rect((vx0, vy, w - 20, vy + 166), 20, common.rgba(P["navy_lane"]))
    text(cv, "FREE COINS: WATCH A VIDEO", w / 2.0, vy + 18, 15, common.rgba(P["light"]))
    return cv.result()


def new_best_ribbon():
    """The ribbon over the level well when the round set a new best level."""
    w, h = 200, 44
    cv = common.Canvas(w, h, SS)
    notch = 14
    outline = [(0, 0), (w, 0), (w - notch, h / 2.0), (w, h), (0, h), (notch, h / 2.0)]
    cv.polygon(outline, OUTLINE)
    inner = [(6, 3), (w - 6, 3), (w - notch - 3, h / 2.0), (w - 6, h - 3), (6, h - 3),
             (notch + 3, h / 2.0)]
    cv.polygon(inner, common.rgba(P["orange"]))
    cv.rect((20, 5, w - 20, h / 2.0 - 2), common.rgba(common.shade(P["orange"], 1.2)))
    crown(cv, 32, h / 2.0, 20)
    text(cv, "NEW BEST", w / 2.0 + 16, h / 2.0, 19, WHITE)
    return cv.result()


def video_tv():
    """Widget 2004: the video screen, pressed like the watch buttons; greyed when used up."""
    s = 96
    cv = common.Canvas(s, s, SS)
    plate(cv, (0, 0, s, s), 24, P["green"])
    icon_tv(cv, s / 2.0, s / 2.0 + 2, s * 0.5)
    return cv.result()


def watched_badge():
    """Widget 2012: the first video has paid."""
    w, h = 96, 38
    cv = common.Canvas(w, h, SS)
    cv.rounded_rect((0, 0, w, h), h / 2.0, OUTLINE)
    cv.rounded_rect((3, 3, w - 3, h - 3), h / 2.0 - 3, common.rgba(P["lime"]))
    text(cv, "+5", 36, h / 2.0, 17, WHITE, outline=1.5)
    check(cv, 70, h / 2.0 + 1, 18)
    return cv.result()


def store_scene_file():
    x0, y0, x1, y1 = CARD
    root = {"type": "Node", "name": "root", "size": [W, H], "children": [
        {"type": "Sprite", "name": "card", "image": "store/card.png",
         "x": (x0 + x1) / 2.0, "y": (y0 + y1) / 2.0},
    ]}
    return json.dumps({"format_version": 1, "kind": "scene", "design_size": [W, H],
                       "root": root}, indent=1) + "\n"


VIDEO_Y = 386


def store_ui_file():
    def button(tag, name, image, x, y):
        return {"type": "Button", "tag": tag, "name": name, "x": x, "y": y, "normal": image,
                "pressed": "", "disabled": ""}

    children = [
        button(2004, "video_screen", "store/video_tv.png", 104, VIDEO_Y),
        {"type": "ImageView", "tag": 2012, "name": "first_video_paid",
         "image": "store/watched.png", "x": 104, "y": VIDEO_Y - 50},
        button(2005, "first_video", "store/watch5.png", 330, VIDEO_Y),
        button(2011, "second_video", "store/watch10.png", 330, VIDEO_Y),
        button(2006, "ball_shop", "store/balls.png", 130, 230),
        button(520005, "rank", "store/rank.png", 270, 230),
        button(520006, "share", "store/share.png", 410, 230),
        button(2007, "close", "store/continue.png", 270, 118),
    ]
    root = {"type": "Layer", "tag": -1, "name": "root", "x": 0, "y": 0, "anchor": [0, 0],
            "size": [W, H], "children": children}
    return json.dumps({"format_version": 1, "kind": "ui", "design_size": [W, H], "root": root},
                      indent=1) + "\n"


def store_pictures():
    video = lambda cv, cx, cy, s: screen_icon(cv, cx, cy, s * 0.9)  # noqa: E731
    return [
        ("block/bgStore.png", store_background()),
        ("store/card.png", store_card()),
        ("store/video_tv.png", video_tv()),
        ("store/watched.png", watched_badge()),
        ("store/newbest.png", new_best_ribbon()),
        ("store/watch5.png", wide_button(270, 92, P["green"], "WATCH", video, "FOR 5 COINS")),
        ("store/watch10.png", wide_button(270, 92, P["orange"], "WATCH", video, "FOR 10 COINS")),
        ("store/balls.png", tile_button(128, 112, P["purple"], "BALLS", icon_balls)),
        ("store/rank.png", tile_button(128, 112, P["blue"], "RANK", icon_trophy)),
        ("store/share.png", tile_button(128, 112, P["pink"], "SHARE", icon_share)),
        ("store/continue.png", wide_button(300, 92, P["green"], "CONTINUE")),
    ]


# ---------------------------------------------------------------------------------------------
# Lottery panel and its pages.

BOTTLE_AT = (240, 200)  # where the game puts the bottle armature
BOTTLE_SHIFT = 30  # the bottle stands centred on the screen, 30 right of that point


def lottery_background():
    cv = common.Canvas(W, H, 2, background=common.rgba(P["navy_deep"]))
    cx, cy = 270, fy(400)
    # Rays behind the bottle.
    rays = cv.layer()
    for i in range(16):
        a0 = math.radians(i * 22.5)
        a1 = math.radians(i * 22.5 + 11)
        rays.polygon([(cx, cy), (cx + 900 * math.cos(a0), cy + 900 * math.sin(a0)),
                      (cx + 900 * math.cos(a1), cy + 900 * math.sin(a1))],
                     common.rgba(P["purple"]))
    cv.put(rays, 70)
    glow = cv.layer()
    for r, a in ((260, 40), (190, 60), (130, 80)):
        glow.circle(cx, cy, r, common.rgba(P["purple"], a))
    cv.put(glow)
    # The stage the bottle stands on.
    sy = fy(BOTTLE_AT[1])
    cv.ellipse((cx - 170, sy - 34, cx + 170, sy + 40), OUTLINE)
    cv.ellipse((cx - 164, sy - 28, cx + 164, sy + 34), common.rgba(P["navy_ground_edge"]))
    cv.ellipse((cx - 164, sy - 34, cx + 164, sy + 22), common.rgba(P["navy_ground"]))
    # A floor band under the stage, where the draw button sits.
    cv.rect((0, fy(60), W, H), common.rgba(P["navy"]))
    # Title.
    text(cv, "LUCKY BOTTLE", 270, fy(745), 44, common.rgba(P["yellow"]), outline=4.0)
    text(cv, "100 COINS: ONE RANDOM BALL", 270, fy(695), 18, common.rgba(P["light"]))
    # Sparkles in the sky.
    for i in range(26):
        x = (i * 173 + 40) % W
        y = (i * 97 + 30) % 560
        r = 1.5 + (i % 3)
        cv.circle(x, y, r, common.rgba(P["light"], 200))
    return cv.result()


def coin_backdrop():
    """The coin counter's pill in the top-right corner (its right end leaves the screen)."""
    w, h = 196, 54
    # 12 clear rows under the pill lift it onto the coin number, which stands 6 points higher
    # than the picture's centre.
    cv = common.Canvas(w, h + 12, SS)
    cv.rounded_rect((0, 0, w + 40, h), h / 2.0, OUTLINE)
    cv.rounded_rect((4, 4, w + 40, h - 4), h / 2.0 - 4, common.rgba(P["navy_line"]))
    cv.rounded_rect((8, 8, w + 40, h - 8), h / 2.0 - 8, common.rgba(P["navy_deep"]))
    coin(cv, 26, h / 2.0, 16)
    return cv.result()


def icon_back(cv, cx, cy, s):
    u = 0.1 * s
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        cv.stroke([(cx + 0.6 * u, cy - 1.8 * u), (cx - 1.4 * u, cy), (cx + 0.6 * u, cy + 1.8 * u)],
                  0.11 * s + 2 * grow, fill)
        cv.stroke([(cx - 1.2 * u, cy), (cx + 2.0 * u, cy)], 0.11 * s + 2 * grow, fill)


def icon_question(cv, cx, cy, s):
    text(cv, "?", cx, cy, 0.62 * s, WHITE, outline=2.5)


def draw_button():
    """i010: the big draw button (drawn at 0.8)."""
    w, h = 330, 120
    cv = common.Canvas(w, h, SS)
    plate(cv, (0, 0, w, h), 40, P["orange"], edge=5)
    text(cv, "DRAW", 110, h / 2.0 - 6, 40, WHITE, outline=3.5)
    cv.rounded_rect((206, 26, 310, 86), 28, OUTLINE)
    cv.rounded_rect((210, 30, 306, 82), 24, common.rgba(common.shade(P["orange"], 0.7)))
    coin(cv, 234, 56, 15)
    text(cv, "100", 276, 56, 22, WHITE, outline=2.0)
    return cv.result()


def rules_page():
    w, h = 460, 600
    cv = card(w, h, P["purple"], "HOW IT WORKS")
    lines = [
        ("1", "PAY 100 COINS", "THE BOTTLE STARTS TO SHAKE"),
        ("2", "WAIT FOR THE POP", "A RANDOM BALL JUMPS OUT"),
        ("3", "IT IS YOURS", "ONE OF BALLS 1 TO 7, KEPT FOR GOOD"),
    ]
    y = 130
    for num, head, body in lines:
        cv.circle(58, y + 22, 24, OUTLINE)
        cv.circle(58, y + 22, 20, common.rgba(P["yellow"]))
        text(cv, num, 58, y + 22, 22, common.rgba(P["navy"]))
        text(cv, head, 264, y + 10, 22, WHITE, max_width=330)
        text(cv, body, 264, y + 40, 14, common.rgba(P["light"]), max_width=330)
        y += 100
    # Balls you can win.
    colours = [P["red"], P["orange"], P["yellow"], P["green"], P["cyan"], P["blue"], P["purple"]]
    for i, c in enumerate(colours):
        ball_disc(cv, 62 + i * 56, 450, 20, c)
    cv.rounded_rect((30, 500, w - 30, h - 30), 18, common.rgba(P["navy_lane"]))
    screen_icon(cv, 74, 535, 38)
    text(cv, "SHORT OF COINS? A VIDEO GIVES 5", 262, 535, 14, common.rgba(P["lime"]),
         max_width=300)
    return cv.result()


def video_page():
    """yj_3: the offer when the coins are short; the watch button sits on its left half."""
    w, h = 440, 380
    # The close button sits on the top-right corner: the title keeps clear of it.
    cv = card(w, h, P["green"], "NOT ENOUGH COINS", 30, title_shift=-30)
    text(cv, "A DRAW COSTS 100", w / 2.0, 118, 18, common.rgba(P["light"]))
    # The right half: what a video pays.
    cx, cy = 330, 190
    cv.circle(cx, cy, 62, common.rgba(P["navy_lane"]))
    coin(cv, cx - 14, cy - 12, 26)
    coin(cv, cx + 14, cy + 8, 26)
    text(cv, "+5", cx, cy + 80, 30, common.rgba(P["yellow"]), outline=3.0)
    # A video pays 5 coins, so a draw may take several: say so, not that one is enough.
    text(cv, "EACH VIDEO ADDS 5 COINS: DRAW AT 100", w / 2.0, h - 48, 15,
         common.rgba(P["light"]), max_width=w - 72)
    return cv.result()


def close_cross():
    s = 72
    cv = common.Canvas(s, s, SS)
    cv.circle(s / 2.0, s / 2.0, s / 2.0, OUTLINE)
    cv.circle(s / 2.0, s / 2.0, s / 2.0 - 4, common.rgba(common.shade(P["red"], 0.78)))
    cv.circle(s / 2.0, s / 2.0 - 2, s / 2.0 - 7, common.rgba(P["red"]))
    d = 12
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        for a, b in (((-d, -d), (d, d)), ((d, -d), (-d, d))):
            cv.stroke([(s / 2.0 + a[0], s / 2.0 - 2 + a[1]), (s / 2.0 + b[0], s / 2.0 - 2 + b[1])],
                      8 + 2 * grow, fill)
    return cv.result()


def prize_frame():
    """xxx3: the prize frame around the won ball (drawn under it shows nothing): a ribbon on
    top and the collect button at the bottom; the middle stays clear for the ball."""
    w, h = 420, 560
    cv = common.Canvas(w, h, SS)
    # Light rays around the ball, kept clear of its 100-point radius.
    cx, cy = w / 2.0, h / 2.0
    rays = cv.layer()
    for i in range(16):
        a0 = math.radians(i * 22.5 - 4)
        a1 = math.radians(i * 22.5 + 4)
        r0, r1 = 112, 196 if i % 2 == 0 else 160
        rays.polygon([(cx + r0 * math.cos(a0), cy + r0 * math.sin(a0)),
                      (cx + r1 * math.cos(a0), cy + r1 * math.sin(a0)),
                      (cx + r1 * math.cos(a1), cy + r1 * math.sin(a1)),
                      (cx + r0 * math.cos(a1), cy + r0 * math.sin(a1))],
                     common.rgba(P["yellow"]))
    cv.put(rays, 215)
    cv.ring(cx, cy, 108, 4, WHITE)
    # Ribbon.
    rx0, rx1, ry0, ry1 = 30, w - 30, 20, 96
    for side in (-1, 1):
        ex = rx0 - 8 if side < 0 else rx1 + 8
        tail = [(ex - 26 * side, ry0 + 22), (ex + 12 * side, ry0 + 22), (ex, ry1 + 14)]
        cv.polygon(tail, OUTLINE)
        cv.stroke(tail + [tail[0]], 6, OUTLINE)
        cv.polygon(tail, common.rgba(common.shade(P["red"], 0.7)))
    plate(cv, (rx0, ry0, rx1, ry1), 20, P["red"])
    text(cv, "NEW BALL!", w / 2.0, (ry0 + ry1) / 2.0 - 4, 40, WHITE, outline=3.5)
    # Collect button.
    bx0, by0, bx1, by1 = 70, h - 108, w - 70, h - 16
    plate(cv, (bx0, by0, bx1, by1), 32, P["green"])
    text(cv, "COLLECT", w / 2.0, (by0 + by1) / 2.0 - 4, 34, WHITE, outline=3.0)
    return cv.result()


# The rules page's back button (64 wide, at x 50 of the screen) lies over the still of the panel,
# right on the back tab: the tab's icon sits under it and its word wholly to its right.
TAB_LEFT = 2  # the tabs' left end on the screen
TAB_ICON_X = 50 - TAB_LEFT
TAB_WORDS_LEFT = 50 + 32 + 4 - TAB_LEFT


def corner_tab(label, icon):
    """wb01 / wb02: tabs on the left edge (back, rules), both of one width."""
    w, h = 156, 64
    cv = common.Canvas(w, h, SS)
    plate(cv, (-30, 0, w, h), 24, P["purple"])
    icon(cv, TAB_ICON_X, h / 2.0 - 3, 40)
    right = w - 12
    text(cv, label, (TAB_WORDS_LEFT + right) / 2.0, h / 2.0 - 3, 17, WHITE, outline=2.0,
         max_width=right - TAB_WORDS_LEFT)
    return cv.result()


def spark():
    """lizi1: a white four-point spark with a soft halo; the particles tint it."""
    s = 32
    cv = common.Canvas(s, s, SS)
    halo = cv.layer()
    for r, a in ((15, 50), (11, 90), (7, 160)):
        halo.circle(s / 2.0, s / 2.0, r, (255, 255, 255, a))
    cv.put(halo)
    c = s / 2.0
    cv.polygon([(c, 1), (c + 3.5, c - 3.5), (s - 1, c), (c + 3.5, c + 3.5), (c, s - 1),
                (c - 3.5, c + 3.5), (1, c), (c - 3.5, c - 3.5)], WHITE)
    return cv.result()


def particle_plist():
    settings = [
        ("duration", "real", 0.25),
        ("maxParticles", "integer", 60),
        ("particleLifespan", "real", 0.9),
        ("particleLifespanVariance", "real", 0.3),
        ("angle", "real", 90.0),
        ("angleVariance", "real", 180.0),
        ("speed", "real", 230.0),
        ("speedVariance", "real", 70.0),
        ("gravityx", "real", 0.0),
        ("gravityy", "real", -220.0),
        ("sourcePositionVariancex", "real", 6.0),
        ("sourcePositionVariancey", "real", 6.0),
        ("startParticleSize", "real", 36.0),
        ("startParticleSizeVariance", "real", 12.0),
        ("finishParticleSize", "real", 6.0),
        ("rotationStart", "real", 0.0),
        ("rotationEnd", "real", 0.0),
        ("rotationEndVariance", "real", 180.0),
        ("startColorRed", "real", 1.0),
        ("startColorGreen", "real", 0.8),
        ("startColorBlue", "real", 0.35),
        ("startColorAlpha", "real", 1.0),
        ("startColorVarianceRed", "real", 0.0),
        ("startColorVarianceGreen", "real", 0.2),
        ("startColorVarianceBlue", "real", 0.6),
        ("startColorVarianceAlpha", "real", 0.0),
        ("finishColorRed", "real", 1.0),
        ("finishColorGreen", "real", 0.55),
        ("finishColorBlue", "real", 0.7),
        ("finishColorAlpha", "real", 0.0),
        ("textureFileName", "string", "lizi1.png"),
    ]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    for key, kind, value in settings:
        lines.append("    <key>%s</key>" % key)
        if kind == "real":
            lines.append("    <real>%g</real>" % value)
        elif kind == "integer":
            lines.append("    <integer>%d</integer>" % value)
        else:
            lines.append("    <string>%s</string>" % value)
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


# ---------------------------------------------------------------------------------------------
# The bottle: four movements (idle, shake (looping), and two endings).

GLASS = (150, 220, 255)


def bottle_body():
    w, h = 170, 250
    cv = common.Canvas(w, h, SS)
    cx = w / 2.0
    neck = (cx - 30, 6, cx + 30, 60)
    body = (8, 48, w - 8, h - 4)
    cv.rounded_rect((neck[0] - 4, neck[1] - 4, neck[2] + 4, neck[3] + 4), 12, OUTLINE)
    cv.rounded_rect((body[0] - 4, body[1] - 4, body[2] + 4, body[3] + 4), 62, OUTLINE)
    glass = common.rgba(common.shade(P["navy_line"], 1.2))
    cv.rounded_rect(neck, 10, glass)
    cv.rounded_rect(body, 58, glass)
    # Balls inside, filling the lower part.
    colours = [P["red"], P["orange"], P["yellow"], P["green"], P["cyan"], P["blue"], P["purple"],
               P["pink"], P["lime"], P["teal"]]
    spots = [(40, 210), (76, 214), (112, 212), (140, 200), (56, 176), (94, 180), (128, 170),
             (38, 146), (74, 142), (110, 140)]
    inner = cv.layer()
    for (x, y), c in zip(spots, colours):
        ball_disc(inner, x, y, 19, c)
    mask = cv.layer()
    mask.rounded_rect((body[0] + 4, body[1] + 4, body[2] - 4, body[3] - 4), 54, WHITE)
    inner.clip(mask)
    cv.put(inner)
    # Glass shine.
    shine = cv.layer()
    shine.rounded_rect((24, 78, 40, 180), 8, common.rgba(P["white"]))
    shine.rounded_rect((cx - 20, 14, cx - 12, 52), 4, common.rgba(P["white"]))
    cv.put(shine, 150)
    # Label band.
    cv.rect((body[0], 96, body[2], 124), common.rgba(P["yellow"]))
    cv.rect((body[0], 120, body[2], 124), common.rgba(common.shade(P["yellow"], 0.78)))
    text(cv, "?", cx, 110, 18, common.rgba(P["navy"]))
    return cv.result()


def bottle_cork():
    w, h = 72, 40
    cv = common.Canvas(w, h, SS)
    cv.rounded_rect((0, 0, w, h), 12, OUTLINE)
    cv.rounded_rect((4, 4, w - 4, h - 4), 9, common.rgba(common.shade(P["brown"], 0.78)))
    cv.rounded_rect((4, 4, w - 4, h - 12), 9, common.rgba(P["brown"]))
    return cv.result()


def bottle_shadow():
    w, h = 190, 30
    cv = common.Canvas(w, h, SS)
    cv.ellipse((0, 0, w, h), (0, 0, 0, 110))
    return cv.result()


def bottle_glow():
    s = 300
    cv = common.Canvas(s, s, 2)
    c = s / 2.0
    rays = cv.layer()
    for i in range(12):
        a0 = math.radians(i * 30)
        a1 = math.radians(i * 30 + 14)
        rays.polygon([(c, c), (c + c * math.cos(a0), c + c * math.sin(a0)),
                      (c + c * math.cos(a1), c + c * math.sin(a1))], (255, 250, 225, 255))
    cv.put(rays, 210)
    core = cv.layer()
    for r, a in ((120, 90), (85, 140), (50, 220)):
        core.circle(c, c, r, (255, 250, 225, a))
    cv.put(core)
    return cv.result()


def bottle_files(out_dir):
    key, bone, movement = animations.key, animations.bone, animations.movement
    frames = [("pingzi_body.png", bottle_body()), ("pingzi_cork.png", bottle_cork()),
              ("pingzi_shadow.png", bottle_shadow()), ("pingzi_glow.png", bottle_glow())]
    x = BOTTLE_SHIFT
    armature = {
        "name": "pingzi", "size": [300, 440], "anchor": [0.4, 0.0],
        "bones": [
            bone("glow", x, 130, ["pingzi_glow.png"], z=0),
            bone("shadow", x, 2, ["pingzi_shadow.png"], z=1),
            bone("body", x, 0, ["pingzi_body.png"], z=2, anchor=(0.5, 0.0)),
            bone("cork", 0, 250, ["pingzi_cork.png"], parent="body", z=3, anchor=(0.5, 0.15)),
        ],
    }
    idle = movement("idle", 120, True, 8, [
        ("glow", [key(0, scale=0.55, opacity=60), key(60, scale=0.62, opacity=90),
                  key(120, scale=0.55, opacity=60)]),
        ("shadow", [key(0), key(60, scale=0.92), key(120)]),
        ("body", [key(0), key(60, y=10), key(120)]),
        ("cork", [key(0)]),
    ])
    shake = movement("shake", 30, True, 4, [
        ("glow", [key(0, scale=0.7, opacity=110), key(15, scale=0.78, opacity=150),
                  key(30, scale=0.7, opacity=110)]),
        ("shadow", [key(0), key(8, scaleX=0.9), key(15), key(23, scaleX=0.9), key(30)]),
        ("body", [key(0), key(8, rotation=-14, x=-6), key(15, y=6),
                  key(23, rotation=14, x=6), key(30)]),
        ("cork", [key(0), key(8, rotation=10, y=4), key(15), key(23, rotation=-10, y=4),
                  key(30)]),
    ])
    pop = movement("pop", 54, False, 2, [
        ("glow", [key(0, scale=0.7, opacity=120), key(20, scale=1.1, opacity=255),
                  key(54, scale=1.35, opacity=0)]),
        ("shadow", [key(0), key(14, scale=0.7), key(28), key(54)]),
        ("body", [key(0), key(10, y=-8, scaleY=0.9), key(20, y=40), key(32), key(38, scaleY=0.94),
                  key(54)]),
        ("cork", [key(0), key(16, y=10), key(40, y=260, rotation=260, opacity=255),
                  key(54, y=330, rotation=330, opacity=0)]),
    ])
    spin = movement("spin", 66, False, 2, [
        ("glow", [key(0, scale=0.7, opacity=120), key(30, scale=1.25, opacity=255),
                  key(66, scale=1.5, opacity=0)]),
        ("shadow", [key(0), key(30, scale=0.6), key(66)]),
        ("body", [key(0), key(30, y=70, rotation=360, scale=1.12), key(48, rotation=360),
                  key(66, rotation=360)]),
        ("cork", [key(0), key(22, y=30), key(50, y=300, rotation=-300, opacity=255),
                  key(66, y=360, rotation=-360, opacity=0)]),
    ])
    return animations.write_animation(out_dir, "pingzi", "pingzi0", "pingzi", armature,
                                      [idle, shake, pop, spin], frames)


def lottery_pictures():
    return [
        ("sorvex/beijing.png", lottery_background()),
        ("ball/d003.png", coin_backdrop()),
        ("ball/wb01.png", corner_tab("BACK", icon_back)),
        ("ball/wb02.png", corner_tab("RULES", icon_question)),
        ("ball/i010.png", draw_button()),
        ("ball/lottery.png", rules_page()),
        ("ball/yj_3.png", video_page()),
        ("ball/x34.png", close_cross()),
        ("ball/yj_2.png", wide_button(200, 96, P["green"], "WATCH", sub="FOR 5 COINS")),
        ("ball/xxx3.png", prize_frame()),
        ("block/lizi1.png", spark()),
    ]


def generate(out_dir):
    written = []
    for name, img in store_pictures() + lottery_pictures():
        written.append(common.save_png(img, os.path.join(out_dir, name)))
    written.append(common.write_text(os.path.join(out_dir, "publish", "02tongjiScene.json"),
                                     store_scene_file()))
    written.append(common.write_text(os.path.join(out_dir, "publish", "tumboUi_2.json"),
                                     store_ui_file()))
    written.append(common.write_text(os.path.join(out_dir, "block", "zhuankuaiParticle_1.plist"),
                                     particle_plist()))
    written += bottle_files(out_dir)
    return written
