"""The eleven ball looks of the ball shop, ball/ball000.png .. ball/ball010.png (200 x 200)."""

import math
import os

from assetgen import common

P = common.PALETTE
SIZE = 200  # the round derives the ball's body radius from this height
R = 98.0
C = SIZE / 2.0
SS = 4


def _star(cx, cy, outer, inner, points=5, turn=-90.0):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def _rotated_ellipse(cx, cy, rx, ry, angle, steps=90):
    t = math.radians(angle)
    pts = []
    for i in range(steps):
        a = 2 * math.pi * i / steps
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * math.cos(t) - y * math.sin(t), cy + x * math.sin(t) + y * math.cos(t)))
    return pts


def classic(cv):
    cv.circle(C, C, R, common.rgba((236, 242, 255)))


def candy(cv):
    cv.circle(C, C, R, common.rgba(P["white"]))
    red = common.rgba(P["red"])
    w = 34.0
    for k in range(-6, 7, 2):
        off = k * w
        cv.polygon([(off, 0), (off + w, 0), (off + w + SIZE, SIZE), (off + SIZE, SIZE)], red)


def star(cv):
    cv.circle(C, C, R, common.rgba(P["blue"]))
    cv.polygon(_star(C, C + 6, 80, 34), common.rgba(P["yellow"]))


def eye(cv):
    cv.circle(C, C, R, common.rgba(P["white"]))
    cv.circle(C, C, 54, common.rgba(P["cyan"]))
    cv.circle(C, C, 54 * 0.62, common.rgba(P["blue"]))
    cv.circle(C, C, 24, common.rgba(P["black"]))
    cv.circle(C - 18, C - 18, 10, common.rgba(P["white"]))


def dots(cv):
    cv.circle(C, C, R, common.rgba(P["green"]))
    white = common.rgba(P["white"])
    step = 52.0
    for row in range(-3, 4):
        for col in range(-3, 4):
            x = C + col * step + (step / 2 if row % 2 else 0)
            y = C + row * step * 0.87
            cv.circle(x, y, 14, white)


def planet(cv):
    cv.circle(C, C, R, common.rgba(P["purple"]))
    band = common.shade(P["purple"], 0.8)
    cv.polygon(_rotated_ellipse(C, C - 30, 130, 40, -18), common.rgba(band))
    cv.polygon(_rotated_ellipse(C, C - 30, 130, 24, -18), common.rgba(P["purple"]))
    ring = cv.layer()
    ring.polygon(_rotated_ellipse(C, C + 8, 150, 46, -18), common.rgba(P["yellow"]))
    ring.polygon(_rotated_ellipse(C, C + 8, 136, 30, -18), (0, 0, 0, 0))
    cv.put(ring)
    white = common.rgba(P["white"])
    for x, y, r in ((58, 150, 6), (140, 160, 4), (150, 58, 5)):
        cv.circle(x, y, r, white)


def basket(cv):
    cv.circle(C, C, R, common.rgba(P["orange"]))
    seam = common.rgba(common.shade(P["brown"], 0.55))
    w = 8
    cv.stroke([(C, 0), (C, SIZE)], w, seam)
    cv.stroke([(0, C), (SIZE, C)], w, seam)
    cv.stroke(common.arc(-38, C, 100, 96, -62, 62), w, seam)
    cv.stroke(common.arc(SIZE + 38, C, 100, 96, 118, 242), w, seam)


def moon(cv):
    base = (200, 206, 232)
    cv.circle(C, C, R, common.rgba(base))
    crater = common.rgba(common.shade(base, 0.78))
    for x, y, r in ((70, 70, 24), (135, 88, 16), (92, 140, 30), (150, 145, 12), (48, 118, 10)):
        cv.circle(x, y, r, crater)
        cv.circle(x - r * 0.18, y - r * 0.18, r * 0.7, common.rgba(common.shade(base, 0.86)))


def smile(cv):
    cv.circle(C, C, R, common.rgba(P["yellow"]))
    dark = common.rgba(common.shade(P["brown"], 0.5))
    cv.ellipse((62, 52, 84, 96), dark)
    cv.ellipse((116, 52, 138, 96), dark)
    cv.stroke(common.arc(C, 100, 56, 50, 25, 155), 14, dark)


def beach(cv):
    colours = [P["red"], P["white"], P["yellow"], P["white"], P["blue"], P["white"],
               P["green"], P["white"]]
    for i, col in enumerate(colours):
        a0 = math.radians(-90 + i * 45 - 22.5)
        a1 = math.radians(-90 + (i + 1) * 45 - 22.5)
        cv.polygon([(C, C), (C + 160 * math.cos(a0), C + 160 * math.sin(a0)),
                    (C + 160 * math.cos((a0 + a1) / 2), C + 160 * math.sin((a0 + a1) / 2)),
                    (C + 160 * math.cos(a1), C + 160 * math.sin(a1))], common.rgba(col))
    cv.circle(C, C, 20, common.rgba(P["white"]))


def rainbow(cv):
    colours = [P["red"], P["orange"], P["yellow"], P["lime"], P["cyan"], P["blue"], P["purple"]]
    h = SIZE / len(colours)
    for i, col in enumerate(colours):
        cv.rect((0, i * h, SIZE, (i + 1) * h + 1), common.rgba(col))


LOOKS = [classic, candy, star, eye, dots, planet, basket, moon, smile, beach, rainbow]


def draw_ball(look):
    cv = common.Canvas(SIZE, SIZE, SS)
    look(cv)
    # Two-tone shading: a translucent crescent on the lower right, a flat gloss spot top left.
    shadow = cv.layer()
    shadow.circle(C, C, R, common.rgba(P["outline"], 88))
    shadow.circle(C - 12, C - 12, R - 6, (0, 0, 0, 0))
    cv.put(shadow)
    gloss = cv.layer()
    gloss.ellipse((40, 30, 84, 58), common.rgba(P["white"], 150))
    cv.put(gloss)
    rim = cv.layer()
    rim.ring(C, C, R, 5, common.rgba(P["outline"], 120))
    cv.put(rim)
    disc = cv.layer()
    disc.circle(C, C, R, (255, 255, 255, 255))
    cv.clip(disc)
    return cv.result()


def generate(out_dir):
    written = []
    for i, look in enumerate(LOOKS):
        img = draw_ball(look)
        path = os.path.join(out_dir, "ball", "ball%03d.png" % i)
        written.append(common.save_png(img, path))
    return written
