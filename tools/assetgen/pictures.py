"""Small round pictures: the aiming arrows, the ball-count cross, the minus-two badge, beam flashes."""

import os

from assetgen import common

P = common.PALETTE
SS = 4
OUTLINE = common.rgba(P["outline"], 210)


def rounded_polygon(cv, points, corner, fill):
    """A polygon whose corners are rounded by a round pen of the given radius.

    The points are the inset outline; the pen adds `corner` all around.
    """
    cv.polygon(points, fill)
    cv.stroke(points + [points[0]], corner * 2, fill)


def aim_arrow():
    """Bold arrow, 300 x 48: the right end sits at the launch point, the head points left."""
    w, h = 300, 48
    mid = h / 2.0

    def shape(cv, grow, fill):
        # Head: a rounded triangle whose tip is at the far left.
        head = [(10 - grow, mid), (60, 10 - grow), (60, h - 10 + grow)]
        rounded_polygon(cv, head, 4 + grow, fill)
        # Shaft: a thick round-ended bar from the head to the launch point.
        cv.stroke([(56, mid), (w - 12, mid)], 18 + 2 * grow, fill)

    cv = common.Canvas(w, h, SS)
    shape(cv, 3, OUTLINE)
    shape(cv, 0, common.rgba(P["white"]))
    # Two-tone: the lower half of the arrow in the pale partner colour.
    lower = cv.layer()
    lower.rect((0, mid + 1, w, h), common.rgba(P["light"]))
    body = cv.layer()
    shape(body, 0, (255, 255, 255, 255))
    lower.clip(body)
    cv.put(lower)
    return cv.result()


def guide_line():
    """Long dotted guide, 420 x 24: dots from the launch point (right) to a small head (left)."""
    w, h = 420, 24
    cv = common.Canvas(w, h, SS)
    mid = h / 2.0
    for grow, fill in ((2.5, OUTLINE), (0.0, common.rgba(P["white"]))):
        # A small rounded head at the far end.
        rounded_polygon(cv, [(6, mid), (26, 5), (26, h - 5)], 2 + grow, fill)
        x = w - 8
        while x > 40:
            cv.circle(x, mid, 5 + grow, fill)
            x -= 26
    return cv.result()


def cross():
    """Multiplication cross in front of the waiting-ball count, 40 x 40, white."""
    cv = common.Canvas(40, 40, SS)
    for pen, fill in ((13, OUTLINE), (9, common.rgba(P["white"]))):
        cv.stroke([(10, 10), (30, 30)], pen, fill)
        cv.stroke([(30, 10), (10, 30)], pen, fill)
    return cv.result()


def minus_two():
    """The "-2" badge shown on a brick hit while the double skill is on, 50 x 36."""
    w, h = 50, 36
    cv = common.Canvas(w, h, SS)
    cv.rounded_rect((0, 0, w, h), 11, OUTLINE)
    cv.rounded_rect((2, 2, w - 2, h - 2), 9, common.rgba(common.shade(P["red"], 0.8)))
    cv.rounded_rect((2, 2, w - 2, h - 6), 9, common.rgba(P["red"]))
    size, stroke = 19.0, 4.6
    tw = common.text_width("-2", size, stroke, 1.0)
    x = (w - tw) / 2.0
    y = (h - size) / 2.0 - 1.0
    common.draw_text(cv, "-2", x, y, size, stroke, common.rgba(P["white"]), 1.0)
    return cv.result()


def beam(length, thickness, vertical):
    """A glowing bar: a white core inside two translucent bands of flat cyan."""
    w, h = (thickness, length) if vertical else (length, thickness)
    cv = common.Canvas(w, h, SS)
    t = float(thickness)
    bands = ((t, common.rgba(P["cyan"], 100)), (t * 0.6, common.rgba(P["cyan"], 190)),
             (t * 0.26, common.rgba(P["white"])))
    for width, fill in bands:
        layer = cv.layer()
        r = width / 2.0
        if vertical:
            layer.stroke([(w / 2.0, r), (w / 2.0, h - r)], width, fill)
        else:
            layer.stroke([(r, h / 2.0), (w - r, h / 2.0)], width, fill)
        cv.put(layer)
    return cv.result()


def generate(out_dir):
    items = [
        ("ball/arrow.png", aim_arrow()),
        ("ball/arrow1.png", guide_line()),
        ("ball/x.png", cross()),
        ("ball/2222.png", minus_two()),
        ("ball/landscape.png", beam(540, 60, False)),
        ("ball/portrait.png", beam(720, 60, True)),
    ]
    return [common.save_png(img, os.path.join(out_dir, name)) for name, img in items]
