"""The application icon for the desktop: a brick row and a ball on the round's navy field.

Drawn once at 512 x 512 from the same pieces as the game (the menu's plates, a ball of the
shop), then scaled down for each size the icon theme and the web page want. The files sit
under icons/ in the layout of the hicolor theme, so installing them is one copy.
"""

import os

from PIL import Image

from assetgen import balls, common, menu

P = common.PALETTE
SIZE = 512
SS = 4
SIZES = (48, 64, 128, 192, 256, 512)
APP_ID = "com.ravine.quobo"
OUTLINE = common.rgba(P["outline"])

# (left, top, colour, number shown) of the bricks; one is already knocked out of the row.
BRICKS = [(70, 96, P["red"], "3"), (268, 96, P["yellow"], "7"), (70, 212, P["cyan"], "2")]
BRICK_SIDE = 174
BALL_CENTRE = (352, 352)
BALL_RADIUS = 62


def field(cv):
    """The rounded navy tile with the round's lanes."""
    cv.rounded_rect((16, 16, SIZE - 16, SIZE - 16), 96, OUTLINE)
    cv.rounded_rect((26, 26, SIZE - 26, SIZE - 26), 88, common.rgba(P["navy"]))
    lanes = cv.layer()
    for x in (140, 256, 372):
        lanes.rect((x - 2, 40, x + 2, SIZE - 40), common.rgba(P["navy_line"]))
    cv.put(lanes, 160)


def bricks(cv):
    for left, top, colour, number in BRICKS:
        box = (left, top, left + BRICK_SIDE, top + BRICK_SIDE * 0.62)
        lift = menu.plate(cv, box, 22, colour, edge=7.0)
        cx = (box[0] + box[2]) / 2.0
        cy = (box[1] + box[3]) / 2.0 + lift
        common.centred_text(cv, number, cx, cy, 58, common.rgba(P["white"]), outline=6.0,
                            outline_fill=OUTLINE)


def trail(cv):
    """Fading dots behind the ball, back towards the launcher at the bottom left."""
    dots = cv.layer()
    bx, by = BALL_CENTRE
    for i in range(1, 5):
        t = i / 5.0
        x = bx - (bx - 120) * t
        y = by + (SIZE - 60 - by) * t
        dots.circle(x, y, BALL_RADIUS * (0.55 - 0.08 * i), common.rgba(P["white"], 200 - 40 * i))
    cv.put(dots)


def ball(cv):
    picture = balls.draw_ball(balls.classic)
    side = int(round(2 * BALL_RADIUS * SS))
    scaled = picture.resize((side, side), Image.LANCZOS)
    bx, by = BALL_CENTRE
    at = (int(round((bx - BALL_RADIUS) * SS)), int(round((by - BALL_RADIUS) * SS)))
    cv.circle(bx, by, BALL_RADIUS + 5, OUTLINE)
    cv.img.alpha_composite(scaled, at)


def draw_icon():
    cv = common.Canvas(SIZE, SIZE, SS)
    field(cv)
    bricks(cv)
    trail(cv)
    ball(cv)
    return cv.result()


def icon_path(out_dir, size):
    return os.path.join(out_dir, "icons", "hicolor", "%dx%d" % (size, size), "apps",
                        APP_ID + ".png")


def generate(out_dir):
    big = draw_icon()
    written = []
    for size in SIZES:
        img = big if size == SIZE else big.resize((size, size), Image.LANCZOS)
        written.append(common.save_png(img, icon_path(out_dir, size)))
    return written
