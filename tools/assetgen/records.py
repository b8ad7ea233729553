"""The daily round and the statistics: their cards and menu buttons; and two aids of the round,
the recall button shown while a shot flies and the glow that warns before the losing line."""

import math
import os

from assetgen import common, hud

P = common.PALETTE
SS = 4
OUTLINE = common.rgba(P["outline"])
WHITE = common.rgba(P["white"])

text = common.centred_text

# The cards are as large as the settings card and centred the same way; the game writes its
# numbers and dates on the rows given here (picture rows from the card's top edge).
CARD_W, CARD_H = 460, 640
STATS_FIRST_ROW, STATS_ROW_GAP = 140, 80
STATS_ROWS = ["ROUNDS PLAYED", "BALLS FIRED", "BRICKS BROKEN", "ITEMS TAKEN", "BEST LEVEL",
              "TIME IN ROUNDS"]
DAILY_TODAY_ROW, DAILY_BEST_ROW, DAILY_PAST_HEADER = 135, 195, 395
DAILY_FIRST_PAST, DAILY_PAST_GAP, DAILY_PAST_DAYS = 440, 38, 5
LABEL_LEFT = 30


LABEL_ROOM = 250


def label(cv, words, left, cy, fill=WHITE):
    hud.left_text(cv, words, left, cy, LABEL_ROOM, fill=fill)


def round_plate(colour, draw_icon, s=72):
    """A small round button in the style of the menu's gear."""
    cv = hud.round_plate(s, colour)
    draw_icon(cv, s / 2, s / 2 - 2.5, s)
    return cv.result()


def icon_calendar(cv, cx, cy, s):
    """A calendar leaf with a star on it: the round of the day."""
    w, h = 0.5 * s, 0.44 * s
    box = (cx - w / 2, cy - h / 2 + 2, cx + w / 2, cy + h / 2 + 2)
    cv.rounded_rect((box[0] - 2.5, box[1] - 2.5, box[2] + 2.5, box[3] + 2.5), 8, OUTLINE)
    cv.rounded_rect(box, 6, WHITE)
    cv.rounded_rect((box[0], box[1], box[2], box[1] + h * 0.3), 6, common.rgba(P["red"]))
    cv.rect((box[0], box[1] + h * 0.18, box[2], box[1] + h * 0.3), common.rgba(P["red"]))
    for dx in (-0.28, 0.28):
        x = cx + dx * w
        cv.stroke([(x, box[1] - 6), (x, box[1] + 5)], 6.5, OUTLINE)
        cv.stroke([(x, box[1] - 4.5), (x, box[1] + 3.5)], 3.0, WHITE)
    star = []
    sx, sy, r = cx, box[1] + h * 0.64, 0.11 * s
    for i in range(10):
        a = math.radians(-90 + 36 * i)
        rr = r if i % 2 == 0 else r * 0.45
        star.append((sx + rr * math.cos(a), sy + rr * math.sin(a)))
    cv.polygon(star, common.rgba(P["yellow"]))
    cv.stroke(star + [star[0]], 1.6, OUTLINE)


def icon_bars(cv, cx, cy, s):
    """Three bars rising to the right: the player's totals."""
    bw, gap = 0.11 * s, 0.045 * s
    base = cy + 0.2 * s
    heights = (0.2, 0.3, 0.42)
    colours = (P["yellow"], P["white"], P["lime"])
    left = cx - (3 * bw + 2 * gap) / 2
    for i, (hh, colour) in enumerate(zip(heights, colours)):
        x0 = left + i * (bw + gap)
        cv.rounded_rect((x0 - 2.5, base - hh * s - 2.5, x0 + bw + 2.5, base + 2.5), 4, OUTLINE)
        cv.rounded_rect((x0, base - hh * s, x0 + bw, base), 3, common.rgba(colour))


def icon_recall(cv, cx, cy, s):
    """An arrow that rises, turns over and comes straight down onto a floor line with a ball
    on it: the balls called home."""
    r = 0.14 * s
    top = cy - 0.08 * s
    left, right = cx - r - 0.08 * s, cx + r - 0.08 * s
    floor = cy + 0.25 * s
    pts = [(left, floor - 0.06 * s)] + common.arc((left + right) / 2, top, r, r, 180, 360, 24)
    pts.append((right, floor - 0.17 * s))
    for grow, fill in ((2.5, OUTLINE), (0.0, WHITE)):
        cv.stroke(pts, 0.075 * s + 2 * grow, fill)
        u = 0.1 * s + grow
        tip = floor - 0.05 * s + grow * 0.5
        cv.polygon([(right - u, tip - u), (right + u, tip - u), (right, tip)], fill)
        cv.stroke([(cx - 0.28 * s, floor + 0.02 * s), (cx + 0.28 * s, floor + 0.02 * s)],
                  0.05 * s + 2 * grow, fill)
    ball_x = cx + 0.21 * s
    cv.circle(ball_x, floor - 0.06 * s, 0.055 * s + 2.5, OUTLINE)
    cv.circle(ball_x, floor - 0.06 * s, 0.055 * s, common.rgba(P["yellow"]))


def recall_button():
    """The recall button, 76 x 76, in the speed button's round style."""
    s = 76
    cv = hud.round_plate(s, P["purple"], shade=0.78, lift=3, inset=7)
    icon_recall(cv, s / 2, s * 0.42, s * 0.9)
    return cv.result()


def warn_row():
    """The glow over the row that the next shift brings to the line: 540 x 77, red, brightest
    along its long edges and clear in the middle so the bricks' numbers still read."""
    w, h = 540, 77
    cv = common.Canvas(w, h, SS)
    red = P["red"]
    for i in range(12):
        inset = i * 1.5
        alpha = int(150 * (1.0 - i / 12.0) ** 2)
        cv.rounded_rect((inset, inset, w - inset, h - inset), 14, common.rgba(red, alpha))
    cv.rounded_rect((20, 20, w - 20, h - 20), 10, common.rgba(red, 30))
    return cv.result()


def warn_line():
    """The glow over the losing line: 540 x 16, a red bar with soft edges."""
    w, h = 540, 16
    cv = common.Canvas(w, h, SS)
    for i in range(6):
        cv.rounded_rect((0, i * 1.2, w, h - i * 1.2), 8, common.rgba(P["red"], 40 + i * 30))
    cv.rect((0, h / 2 - 1.5, w, h / 2 + 1.5), common.rgba(P["white"], 200))
    return cv.result()


def stats_card():
    cv = hud.panel(CARD_W, CARD_H, P["blue"], "STATISTICS")
    for i, words in enumerate(STATS_ROWS):
        cy = STATS_FIRST_ROW + i * STATS_ROW_GAP
        if i % 2 == 0:
            cv.rounded_rect((20, cy - 36, CARD_W - 20, cy + 36), 16, common.rgba(P["navy_lane"]))
        label(cv, words, LABEL_LEFT, cy)
    return cv.result()


def daily_card():
    cv = hud.panel(CARD_W, CARD_H, P["red"], "DAILY ROUND")
    cv.rounded_rect((20, DAILY_TODAY_ROW - 30, CARD_W - 20, DAILY_BEST_ROW + 30), 16,
                    common.rgba(P["navy_lane"]))
    label(cv, "TODAY", LABEL_LEFT, DAILY_TODAY_ROW)
    label(cv, "BEST", LABEL_LEFT, DAILY_BEST_ROW, fill=common.rgba(P["yellow"]))
    text(cv, "THE SAME ROWS FOR EVERYONE TODAY", CARD_W / 2.0, DAILY_BEST_ROW + 52, 13,
         common.rgba(P["light"]), max_width=CARD_W - 60)
    text(cv, "PAST DAYS", CARD_W / 2.0, DAILY_PAST_HEADER, 20, common.rgba(P["light"]))
    for i in range(DAILY_PAST_DAYS):
        cy = DAILY_FIRST_PAST + i * DAILY_PAST_GAP
        if i % 2 == 0:
            cv.rounded_rect((20, cy - 19, CARD_W - 20, cy + 19), 12, common.rgba(P["navy_lane"]))
    return cv.result()


def generate(out_dir):
    pictures = [
        ("ui/daily.png", round_plate(P["red"], icon_calendar)),
        ("ui/stats.png", round_plate(P["blue"], icon_bars)),
        ("ui/dailyCard.png", daily_card()),
        ("ui/dailyPlay.png", hud.wide_button(300, 86, P["green"], "PLAY", hud.icon_play)),
        ("ui/statsCard.png", stats_card()),
        ("ui/recall.png", recall_button()),
        ("ui/warnRow.png", warn_row()),
        ("ui/warnLine.png", warn_line()),
    ]
    return [common.save_png(img, os.path.join(out_dir, name)) for name, img in pictures]
