"""Shared palette, supersampled drawing canvas, stroke font and deterministic PNG output."""

import math
import os

from PIL import Image, ImageChops, ImageDraw

# One flat palette for every picture: a dark navy field with bright saturated accents.
# Each accent has a darker partner for the single step of two-tone shading we allow.
PALETTE = {
    "navy_deep": (8, 13, 38),
    "navy": (16, 24, 58),
    "navy_lane": (20, 30, 68),
    "navy_line": (32, 46, 96),
    "navy_ground": (30, 44, 92),
    "navy_ground_edge": (44, 62, 124),
    "outline": (9, 13, 34),
    "white": (255, 255, 255),
    "light": (214, 224, 255),
    "grey": (150, 162, 196),
    "red": (255, 72, 92),
    "orange": (255, 140, 50),
    "yellow": (255, 214, 60),
    "lime": (160, 230, 70),
    "green": (40, 210, 120),
    "teal": (30, 200, 180),
    "cyan": (60, 214, 250),
    "blue": (62, 120, 255),
    "purple": (150, 90, 255),
    "pink": (255, 96, 170),
    "brown": (150, 86, 50),
    "black": (24, 26, 40),
}


def shade(color, factor=0.78):
    """The darker partner of a colour (factor < 1) or a lighter one (factor > 1)."""
    if factor <= 1.0:
        return tuple(int(round(c * factor)) for c in color[:3])
    t = factor - 1.0
    return tuple(int(round(c + (255 - c) * t)) for c in color[:3])


def rgba(color, alpha=255):
    return (color[0], color[1], color[2], alpha)


class Canvas:
    """An RGBA picture drawn at `ss` times its size and box-filtered down for smooth edges.

    Coordinates are final-picture pixels, origin at the top-left, floats allowed. Shapes drawn
    directly replace what is under them (so opaque layering is exact); translucent parts go on
    a separate layer() that is composited with put().
    """

    def __init__(self, width, height, ss=4, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.ss = ss
        self.img = Image.new("RGBA", (width * ss, height * ss), background)
        self.draw = ImageDraw.Draw(self.img)

    def _p(self, v):
        return v * self.ss

    def _box(self, box):
        x0, y0, x1, y1 = box
        return [self._p(x0), self._p(y0), self._p(x1) - 1, self._p(y1) - 1]

    def layer(self):
        return Canvas(self.width, self.height, self.ss)

    def rect(self, box, fill):
        self.draw.rectangle(self._box(box), fill=fill)

    def rounded_rect(self, box, radius, fill):
        rounded_rect(self.draw, self._box(box), self._p(radius), fill)

    def ellipse(self, box, fill):
        self.draw.ellipse(self._box(box), fill=fill)

    def circle(self, cx, cy, r, fill):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill)

    def ring(self, cx, cy, r, width, fill):
        s = self.ss
        self.draw.ellipse(
            [(cx - r) * s, (cy - r) * s, (cx + r) * s - 1, (cy + r) * s - 1],
            outline=fill,
            width=max(1, int(round(width * s))),
        )

    def polygon(self, points, fill):
        self.draw.polygon([(self._p(x), self._p(y)) for x, y in points], fill=fill)

    def stroke(self, points, width, fill):
        """A polyline with round joins and round caps; one point gives a round dot."""
        stroke_polyline(self.draw, [(self._p(x), self._p(y)) for x, y in points],
                        self._p(width), fill)

    def put(self, other, opacity=255):
        """Composite another canvas of the same size over this one, optionally faded."""
        src = other.img
        if opacity < 255:
            a = src.getchannel("A").point(lambda v: v * opacity // 255)
            src = src.copy()
            src.putalpha(a)
        self.img.alpha_composite(src)

    def clip(self, mask_canvas):
        """Keep this canvas only where the other canvas has alpha."""
        a = ImageChops.multiply(self.img.getchannel("A"), mask_canvas.img.getchannel("A"))
        self.img.putalpha(a)

    def result(self):
        if self.ss == 1:
            return self.img.copy()
        return self.img.reduce(self.ss)


def rounded_rect(draw, box, radius, fill):
    """Filled rounded rectangle on a plain ImageDraw; the radius is clamped to the box."""
    x0, y0, x1, y1 = box
    r = max(0, min(radius, (x1 - x0) / 2, (y1 - y0) / 2))
    draw.rounded_rectangle([x0, y0, x1, y1], radius=int(round(r)), fill=fill)


def stroke_polyline(draw, points, width, fill):
    """A thick polyline as the union of one quad a segment and a disc at every point.

    PIL's own wide line mitres each joint, and where a curve's segments are shorter than the pen
    is wide those mitres stick out as hairline spikes; discs and quads never leave the pen.
    """
    r = width / 2.0
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        if length == 0:
            continue
        nx, ny = -(y1 - y0) / length * r, (x1 - x0) / length * r
        draw.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny),
                      (x0 - nx, y0 - ny)], fill=fill)
    for x, y in points:
        draw.ellipse([x - r, y - r, x + r, y + r], fill=fill)


def arc(cx, cy, rx, ry, a0, a1, steps=None):
    """Points of an elliptical arc; angles in degrees, 0 = right, 90 = down (screen y)."""
    if steps is None:
        steps = max(6, int(abs(a1 - a0) / 6))
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


# ---------------------------------------------------------------------------------------------
# Stroke font. Glyphs are centre lines in a box whose cap height is 1.0 (y = 0 at the cap top,
# 1 at the baseline, y grows down); drawn with thick round strokes they give the rounded, bold
# look of every number and text picture. Lower case is drawn as small capitals.


class Glyph:
    def __init__(self, width, strokes):
        self.width = width
        self.strokes = strokes


def _mirror_x(strokes, width):
    return [[(width - x, y) for x, y in s] for s in strokes]


def _rotate_180(strokes, width):
    return [[(width - x, 1.0 - y) for x, y in s] for s in strokes]


def _ellipse(cx, cy, rx, ry):
    return arc(cx, cy, rx, ry, 0, 360, 60)


def _build_glyphs():
    g = {}
    # Digits: width 0.62, all of the same advance so numbers do not jiggle when they change.
    g["0"] = Glyph(0.62, [_ellipse(0.31, 0.5, 0.31, 0.5)])
    g["1"] = Glyph(0.62, [[(0.12, 0.2), (0.38, 0.0), (0.38, 1.0)]])
    g["2"] = Glyph(0.62, [arc(0.31, 0.29, 0.3, 0.29, 190, 385) + [(0.0, 1.0), (0.62, 1.0)]])
    g["3"] = Glyph(0.62, [arc(0.3, 0.25, 0.26, 0.23, 205, 450)
                          + arc(0.3, 0.735, 0.31, 0.265, 270, 515)])
    g["4"] = Glyph(0.62, [[(0.46, 1.0), (0.46, 0.0), (0.0, 0.7), (0.62, 0.7)]])
    g["5"] = Glyph(0.62, [[(0.58, 0.0), (0.1, 0.0), (0.05, 0.46)]
                          + arc(0.31, 0.69, 0.31, 0.31, 228, 515)])
    six = [arc(0.66, 0.69, 0.66, 0.69, 252, 180), _ellipse(0.31, 0.69, 0.31, 0.31)]
    g["6"] = Glyph(0.62, six)
    g["7"] = Glyph(0.62, [[(0.0, 0.0), (0.62, 0.0), (0.2, 1.0)]])
    g["8"] = Glyph(0.62, [_ellipse(0.31, 0.245, 0.25, 0.245), _ellipse(0.31, 0.735, 0.31, 0.265)])
    g["9"] = Glyph(0.62, _rotate_180(six, 0.62))
    # Punctuation.
    g[" "] = Glyph(0.32, [])
    g["."] = Glyph(0.0, [[(0.0, 1.0)]])
    g[","] = Glyph(0.08, [[(0.08, 0.98), (0.0, 1.18)]])
    g[":"] = Glyph(0.0, [[(0.0, 0.34)], [(0.0, 1.0)]])
    g[";"] = Glyph(0.08, [[(0.08, 0.34)], [(0.08, 0.98), (0.0, 1.18)]])
    g["!"] = Glyph(0.0, [[(0.0, 0.0), (0.0, 0.64)], [(0.0, 1.0)]])
    g["?"] = Glyph(0.54, [arc(0.27, 0.26, 0.27, 0.26, 195, 400) + [(0.27, 0.62), (0.27, 0.66)],
                          [(0.27, 1.0)]])
    g["'"] = Glyph(0.0, [[(0.0, 0.0), (0.0, 0.26)]])
    g['"'] = Glyph(0.22, [[(0.0, 0.0), (0.0, 0.26)], [(0.22, 0.0), (0.22, 0.26)]])
    g["-"] = Glyph(0.36, [[(0.0, 0.56), (0.36, 0.56)]])
    g["+"] = Glyph(0.52, [[(0.0, 0.55), (0.52, 0.55)], [(0.26, 0.29), (0.26, 0.81)]])
    g["="] = Glyph(0.52, [[(0.0, 0.42), (0.52, 0.42)], [(0.0, 0.7), (0.52, 0.7)]])
    g["*"] = Glyph(0.44, [[(0.22, 0.05), (0.22, 0.55)], [(0.0, 0.17), (0.44, 0.43)],
                          [(0.0, 0.43), (0.44, 0.17)]])
    g["/"] = Glyph(0.42, [[(0.42, 0.0), (0.0, 1.0)]])
    g["\\"] = Glyph(0.42, [[(0.0, 0.0), (0.42, 1.0)]])
    g["|"] = Glyph(0.0, [[(0.0, -0.06), (0.0, 1.12)]])
    g["_"] = Glyph(0.6, [[(0.0, 1.16), (0.6, 1.16)]])
    g["("] = Glyph(0.24, [arc(0.42, 0.55, 0.42, 0.62, 230, 130)])
    g[")"] = Glyph(0.24, _mirror_x(g["("].strokes, 0.24))
    g["["] = Glyph(0.24, [[(0.24, -0.06), (0.0, -0.06), (0.0, 1.1), (0.24, 1.1)]])
    g["]"] = Glyph(0.24, _mirror_x(g["["].strokes, 0.24))
    g["<"] = Glyph(0.46, [[(0.46, 0.24), (0.0, 0.56), (0.46, 0.88)]])
    g[">"] = Glyph(0.46, _mirror_x(g["<"].strokes, 0.46))
    g["^"] = Glyph(0.5, [[(0.0, 0.32), (0.25, 0.0), (0.5, 0.32)]])
    g["#"] = Glyph(0.62, [[(0.24, 0.05), (0.14, 0.95)], [(0.5, 0.05), (0.4, 0.95)],
                          [(0.02, 0.35), (0.62, 0.35)], [(0.0, 0.65), (0.6, 0.65)]])
    g["%"] = Glyph(0.66, [[(0.6, 0.0), (0.06, 1.0)], _ellipse(0.12, 0.16, 0.12, 0.16),
                          _ellipse(0.54, 0.84, 0.12, 0.16)])
    s_strokes = [arc(0.3, 0.25, 0.28, 0.25, 335, 90) + arc(0.3, 0.75, 0.3, 0.25, 270, 515)]
    g["$"] = Glyph(0.6, s_strokes + [[(0.3, -0.14), (0.3, 1.14)]])
    # Capitals.
    g["A"] = Glyph(0.66, [[(0.0, 1.0), (0.33, 0.0), (0.66, 1.0)], [(0.12, 0.66), (0.54, 0.66)]])
    g["B"] = Glyph(0.6, [[(0.0, 0.48), (0.0, 0.0), (0.32, 0.0)]
                         + arc(0.32, 0.24, 0.24, 0.24, 270, 450) + [(0.0, 0.48), (0.34, 0.48)]
                         + arc(0.34, 0.74, 0.26, 0.26, 270, 450) + [(0.0, 1.0), (0.0, 0.48)]])
    g["C"] = Glyph(0.62, [arc(0.36, 0.5, 0.36, 0.5, 318, 42)])
    g["D"] = Glyph(0.64, [[(0.0, 0.0), (0.0, 1.0), (0.24, 1.0)]
                          + arc(0.24, 0.5, 0.4, 0.5, 90, -90) + [(0.0, 0.0)]])
    g["E"] = Glyph(0.54, [[(0.54, 0.0), (0.0, 0.0), (0.0, 1.0), (0.54, 1.0)],
                          [(0.0, 0.5), (0.44, 0.5)]])
    g["F"] = Glyph(0.52, [[(0.52, 0.0), (0.0, 0.0), (0.0, 1.0)], [(0.0, 0.5), (0.42, 0.5)]])
    g["G"] = Glyph(0.68, [arc(0.36, 0.5, 0.36, 0.5, 318, 5) + [(0.71, 0.56), (0.4, 0.56)]])
    g["H"] = Glyph(0.6, [[(0.0, 0.0), (0.0, 1.0)], [(0.6, 0.0), (0.6, 1.0)],
                         [(0.0, 0.5), (0.6, 0.5)]])
    g["I"] = Glyph(0.0, [[(0.0, 0.0), (0.0, 1.0)]])
    g["J"] = Glyph(0.46, [[(0.46, 0.0), (0.46, 0.72)] + arc(0.23, 0.72, 0.23, 0.28, 0, 175)])
    g["K"] = Glyph(0.58, [[(0.0, 0.0), (0.0, 1.0)], [(0.56, 0.0), (0.0, 0.62)],
                          [(0.2, 0.44), (0.58, 1.0)]])
    g["L"] = Glyph(0.5, [[(0.0, 0.0), (0.0, 1.0), (0.5, 1.0)]])
    g["M"] = Glyph(0.74, [[(0.0, 1.0), (0.0, 0.0), (0.37, 0.64), (0.74, 0.0), (0.74, 1.0)]])
    g["N"] = Glyph(0.6, [[(0.0, 1.0), (0.0, 0.0), (0.6, 1.0), (0.6, 0.0)]])
    g["O"] = Glyph(0.72, [_ellipse(0.36, 0.5, 0.36, 0.5)])
    g["P"] = Glyph(0.56, [[(0.0, 1.0), (0.0, 0.0), (0.29, 0.0)]
                          + arc(0.29, 0.27, 0.27, 0.27, 270, 450) + [(0.0, 0.54)]])
    g["Q"] = Glyph(0.74, [_ellipse(0.36, 0.5, 0.36, 0.5), [(0.44, 0.7), (0.76, 1.06)]])
    g["R"] = Glyph(0.6, g["P"].strokes + [[(0.3, 0.54), (0.6, 1.0)]])
    g["S"] = Glyph(0.6, s_strokes)
    g["T"] = Glyph(0.64, [[(0.0, 0.0), (0.64, 0.0)], [(0.32, 0.0), (0.32, 1.0)]])
    g["U"] = Glyph(0.6, [[(0.0, 0.0), (0.0, 0.68)] + arc(0.3, 0.68, 0.3, 0.32, 180, 0)
                         + [(0.6, 0.0)]])
    g["V"] = Glyph(0.66, [[(0.0, 0.0), (0.33, 1.0), (0.66, 0.0)]])
    g["W"] = Glyph(0.92, [[(0.0, 0.0), (0.22, 1.0), (0.46, 0.34), (0.7, 1.0), (0.92, 0.0)]])
    g["X"] = Glyph(0.62, [[(0.0, 0.0), (0.62, 1.0)], [(0.62, 0.0), (0.0, 1.0)]])
    g["Y"] = Glyph(0.64, [[(0.0, 0.0), (0.32, 0.5), (0.64, 0.0)], [(0.32, 0.5), (0.32, 1.0)]])
    g["Z"] = Glyph(0.6, [[(0.0, 0.0), (0.6, 0.0), (0.0, 1.0), (0.6, 1.0)]])
    # Small capitals for lower case: 0.7 of the cap height, a little narrower.
    for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
        big = g[c]
        strokes = [[(x * 0.86, 1.0 - (1.0 - y) * 0.7) for x, y in s] for s in big.strokes]
        g[c.lower()] = Glyph(big.width * 0.86, strokes)
    return g


GLYPHS = _build_glyphs()


def glyph_extent(ch):
    """(width, top, bottom) of a glyph's centre lines in cap-height units."""
    glyph = GLYPHS[ch]
    ys = [y for s in glyph.strokes for _, y in s] or [1.0]
    return glyph.width, min(ys), max(ys)


def draw_glyph(canvas, ch, x, y, size, stroke, fill, stretch=1.0):
    """Draw a glyph with its cap box's top-left centre-line corner at (x, y).

    size is the cap height in pixels, stroke the pen width in pixels; stretch widens the glyph
    horizontally (for cells wider than the natural digit shape). Returns the advance in pixels
    (glyph width, without any spacing).
    """
    glyph = GLYPHS[ch]
    for s in glyph.strokes:
        canvas.stroke([(x + px * size * stretch, y + py * size) for px, py in s], stroke, fill)
    return glyph.width * size * stretch


def text_width(text, size, stroke, spacing):
    """Pixel width of a text run drawn with draw_text (ink extent of the pens included)."""
    if not text:
        return 0.0
    w = sum(GLYPHS[c].width * size for c in text)
    return w + spacing * (len(text) - 1) + stroke * len(text)


def draw_text(canvas, text, x, y, size, stroke, fill, spacing, outline=0, outline_fill=None):
    """Draw a text run whose ink box starts at x (left) with the cap top centre line at y.

    With an outline, the whole run is first drawn fat in outline_fill so touching letters
    share one outline.
    """
    passes = []
    if outline > 0:
        passes.append((stroke + 2 * outline, outline_fill))
    passes.append((stroke, fill))
    for pen, colour in passes:
        cx = x + stroke / 2.0
        for c in text:
            adv = draw_glyph(canvas, c, cx, y, size, pen, colour)
            cx += adv + stroke + spacing


# ---------------------------------------------------------------------------------------------
# Output.


def save_png(img, path):
    """Write a picture as RGBA PNG with byte-identical output for identical pixels.

    Written to a temporary name first so a half-written file never shadows a good one.
    """
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if img.mode != "RGBA":
        img = img.convert("RGBA")
    clean = Image.new("RGBA", img.size)
    clean.putdata(list(img.getdata()))  # drop any metadata carried by the source image
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        clean.save(f, format="PNG", optimize=False, compress_level=9)
    os.replace(tmp, path)
    return path


def write_text(path, text):
    """Write a text asset (UTF-8, LF line ends) atomically."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)
    return path


# Pen width of bold captions as a fraction of the cap height, as on the digit strips.
CAPTION_BOLD = 0.22


def centred_text(cv, s, cx, cy, size, fill, outline=0.0, outline_fill=None, max_width=None):
    """A run of the stroke font centred on (cx, cy), cy being the middle of the cap height.

    With max_width the run is made smaller until it fits (outline included).
    """
    if outline_fill is None:
        outline_fill = rgba(PALETTE["outline"])

    def measure(sz):
        return text_width(s, sz, sz * CAPTION_BOLD, sz * 0.12) + 2 * outline

    if max_width is not None:
        while size > 6 and measure(size) > max_width:
            size *= 0.96
    stroke = size * CAPTION_BOLD
    spacing = size * 0.12
    width = text_width(s, size, stroke, spacing)
    draw_text(cv, s, cx - width / 2.0, cy - size / 2.0, size, stroke, fill, spacing,
              outline, outline_fill)


def plate(cv, box, radius, colour, edge=4.0, lip_shade=0.78):
    """A flat rounded plate with a dark outline and a darker lower lip (the one shade step)."""
    x0, y0, x1, y1 = box
    cv.rounded_rect(box, radius, rgba(PALETTE["outline"]))
    inner = (x0 + edge, y0 + edge, x1 - edge, y1 - edge)
    cv.rounded_rect(inner, radius - edge, rgba(shade(colour, lip_shade)))
    lip = max(4.0, (y1 - y0) * 0.09)
    cv.rounded_rect((inner[0], inner[1], inner[2], inner[3] - lip), radius - edge, rgba(colour))
