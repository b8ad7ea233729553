"""The desktop's own panels in the game's look: quit, video, best levels, about, tips."""

import os

from assetgen import common, digits, hud

P = common.PALETTE
SS = 4
OUTLINE = common.rgba(P["outline"])

# Cards: (file, width, height, title colour, title). Their words are drawn at run time in the
# HUD font, so only the title is baked into the picture.
CARDS = [
    ("panel/quit.png", 440, 300, P["red"], "QUIT QUOBO?"),
    ("panel/video.png", 460, 520, P["orange"], "REWARDED VIDEO"),
    ("panel/rank.png", 460, 640, P["blue"], "BEST LEVELS"),
    ("panel/about.png", 460, 560, P["purple"], "ABOUT QUOBO"),
]

# Wide buttons with their word: (file, colour, word), all 180 x 76.
BUTTONS = [
    ("panel/yes.png", P["green"], "YES"),
    ("panel/no.png", P["red"], "NO"),
    ("panel/skip.png", P["pink"], "SKIP"),
    ("panel/close.png", P["blue"], "CLOSE"),
]
BUTTON_W, BUTTON_H = 180, 76


def toast():
    """The pill behind a floating tip, 460 x 60: navy with a light rim."""
    w, h = 460, 60
    cv = common.Canvas(w, h, SS)
    cv.rounded_rect((0, 0, w, h), h / 2.0, OUTLINE)
    cv.rounded_rect((4, 4, w - 4, h - 4), h / 2.0 - 4, common.rgba(P["navy_line"]))
    cv.rounded_rect((7, 7, w - 7, h - 7), h / 2.0 - 7, common.rgba(P["navy"]))
    return cv.result()


def bar(colour, rim):
    """A progress bar of 360 x 24; the filled one is scaled from its left end at run time."""
    w, h = 360, 24
    cv = common.Canvas(w, h, SS)
    if rim:
        cv.rect((0, 0, w, h), OUTLINE)
    inset = 3 if rim else 0
    cv.rect((inset, inset, w - inset, h - inset), common.rgba(colour))
    return cv.result()


# The video's countdown, drawn at the size it is shown (white; the stand-in tints it).
COUNTDOWN = ("panel/countdown.png", 56, 80)


def pictures():
    made = []
    for name, w, h, accent, title in CARDS:
        made.append((name, hud.panel(w, h, accent, title, title_size=30).result()))
    for name, colour, word in BUTTONS:
        made.append((name, hud.wide_button(BUTTON_W, BUTTON_H, colour, word)))
    made.append(("panel/toast.png", toast()))
    made.append(("panel/track.png", bar(P["navy_line"], True)))
    made.append(("panel/fill.png", bar(P["green"], False)))
    name, cell_w, cell_h = COUNTDOWN
    made.append((name, digits.draw_strip(digits.DIGITS, cell_w, cell_h, digits.OUTLINED)))
    return made


def generate(out_dir):
    return [common.save_png(img, os.path.join(out_dir, name)) for name, img in pictures()]
