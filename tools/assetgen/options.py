"""The player's options: the settings card and its controls, the gear buttons that open it, the
speed button shown while a shot flies, and the aim guide's dot."""

import math
import os

from assetgen import common, hud

P = common.PALETTE
SS = 4
OUTLINE = common.rgba(P["outline"])
WHITE = common.rgba(P["white"])

text = common.centred_text

# The settings card, centred on the screen. Its rows (labels drawn here, controls laid over them
# by the game) sit ROW_GAP apart from FIRST_ROW down, in picture rows of the card.
CARD_W, CARD_H = 460, 640
FIRST_ROW, ROW_GAP = 130, 90
ROWS = ["MUSIC", "EFFECTS", "AIM GUIDE", "SPEED", "COLOUR-BLIND", "REDUCED MOTION"]
LABEL_LEFT, LABEL_ROOM = 40, 240


def icon_gear(cv, cx, cy, s):
    """A cog of eight teeth with a hole, white with a dark rim."""
    teeth = 8
    r_out, r_in, r_hole = 0.3 * s, 0.22 * s, 0.09 * s
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = r_out if (i % 4) in (1, 2) else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    cv.polygon(pts, OUTLINE)
    cv.stroke(pts + [pts[0]], 5, OUTLINE)
    cv.polygon(pts, WHITE)
    cv.circle(cx, cy, r_hole + 2, OUTLINE)
    cv.circle(cx, cy, r_hole, common.rgba(common.shade(P["teal"], 0.78)))


def icon_fast(cv, cx, cy, s):
    """Two chevrons pointing right: faster."""
    u = 0.1 * s
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        for dx in (-1.0, 1.0):
            x = cx + dx * u
            cv.stroke([(x - u, cy - 1.5 * u), (x + 0.6 * u, cy), (x - u, cy + 1.5 * u)],
                      0.09 * s + 2 * grow, fill)


def speed_button(speed):
    """The round speed button, 76 x 76: chevrons over the speed it runs at now."""
    s = 76
    colour = {1: P["grey"], 2: P["teal"], 4: P["orange"]}[speed]
    cv = hud.round_plate(s, colour, shade=0.78, lift=3, inset=7)
    icon_fast(cv, s / 2, s * 0.32, s * 0.5)
    text(cv, "%dx" % speed, s / 2, s * 0.64, 19, WHITE, outline=2.5)
    return cv.result()


def menu_gear():
    """The menu's gear: a small round plate in the menu's round-button style."""
    s = 72
    cv = hud.round_plate(s, P["teal"])
    icon_gear(cv, s / 2, s / 2 - 2.5, s * 0.9)
    return cv.result()


def icon_minus(cv, cx, cy, s):
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        cv.stroke([(cx - 0.2 * s, cy), (cx + 0.2 * s, cy)], 0.12 * s + 2 * grow, fill)


def icon_plus(cv, cx, cy, s):
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        cv.stroke([(cx - 0.2 * s, cy), (cx + 0.2 * s, cy)], 0.12 * s + 2 * grow, fill)
        cv.stroke([(cx, cy - 0.2 * s), (cx, cy + 0.2 * s)], 0.12 * s + 2 * grow, fill)


def switch(on):
    """A pill switch, 104 x 52: green with the knob right and ON, grey with it left and OFF."""
    w, h = 104, 52
    cv = common.Canvas(w, h, SS)
    colour = P["green"] if on else P["grey"]
    cv.rounded_rect((0, 0, w, h), h / 2, OUTLINE)
    cv.rounded_rect((4, 4, w - 4, h - 4), h / 2 - 4, common.rgba(common.shade(colour, 0.78)))
    cv.rounded_rect((4, 4, w - 4, h - 8), h / 2 - 4, common.rgba(colour))
    knob_x = w - h / 2 if on else h / 2
    knob_r = h / 2 - 7
    cv.circle(knob_x, h / 2 - 1, knob_r, OUTLINE)
    cv.circle(knob_x, h / 2 - 2, h / 2 - 10, WHITE)
    # The word sits in the middle of the track the knob leaves free, a few pixels off both the
    # knob and the track's rounded end.
    gap = 5
    if on:
        free = (h / 2 - 10, knob_x - knob_r - gap)
    else:
        free = (knob_x + knob_r + gap, w - h / 2 + 10)
    text(cv, "ON" if on else "OFF", (free[0] + free[1]) / 2.0, h / 2 - 2, 16, WHITE, outline=2.0,
         max_width=free[1] - free[0])
    return cv.result()


def settings_card():
    cv = hud.panel(CARD_W, CARD_H, P["teal"], "SETTINGS")
    for i, label in enumerate(ROWS):
        cy = FIRST_ROW + i * ROW_GAP
        if i % 2 == 0:
            cv.rounded_rect((20, cy - 40, CARD_W - 20, cy + 40), 16, common.rgba(P["navy_lane"]))
        hud.left_text(cv, label, LABEL_LEFT, cy, LABEL_ROOM)
    # The volumes' well, where the game writes the number.
    for i in (0, 1):
        cy = FIRST_ROW + i * ROW_GAP
        cv.rounded_rect((302, cy - 22, 374, cy + 22), 12, common.rgba(P["navy_deep"]))
    return cv.result()


def guide_dot():
    """One dot of the aim guide, 16 x 16: white with a thin dark rim so it shows on any brick."""
    s = 16
    cv = common.Canvas(s, s, SS)
    cv.circle(s / 2, s / 2, s / 2 - 1, common.rgba(P["outline"], 160))
    cv.circle(s / 2, s / 2, s / 2 - 3, WHITE)
    return cv.result()


def generate(out_dir):
    pictures = [
        ("ui/settings.png", settings_card()),
        ("ui/optMinus.png", hud.icon_button(52, P["blue"], icon_minus)),
        ("ui/optPlus.png", hud.icon_button(52, P["blue"], icon_plus)),
        ("ui/optOn.png", switch(True)),
        ("ui/optOff.png", switch(False)),
        ("ui/gear.png", menu_gear()),
        ("ui/gearPause.png", hud.icon_button(84, P["teal"], icon_gear)),
        ("ui/speed1.png", speed_button(1)),
        ("ui/speed2.png", speed_button(2)),
        ("ui/speed4.png", speed_button(4)),
        ("ball/guideDot.png", guide_dot()),
    ]
    return [common.save_png(img, os.path.join(out_dir, name)) for name, img in pictures]
