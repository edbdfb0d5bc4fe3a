"""Writes circled-s.woff2: the one glyph "Ⓢ" (U+24C8), as in "USDⓈ-M", which neither Inter
nor the fonts a Debian desktop has by default draw. Its "S" is DejaVu Sans's, scaled into a
ring; the font is renamed, as DejaVu's Bitstream Vera license (LICENSE here) asks.

Needs Debian's fonts-dejavu-core, python3-fonttools and python3-brotli:
    /usr/bin/python3 ui/app/fonts/make_circled_s.py
"""

from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NOTICE = (
    "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark of"
    " Bitstream, Inc. DejaVu changes are in public domain. Renamed and cut to one glyph."
)
# Bezier handle length of a quarter circle.
KAPPA = 0.5523


def circle(pen, cx, cy, r, clockwise):
    points = [(cx + r, cy), (cx, cy + r), (cx - r, cy), (cx, cy - r)]
    k = KAPPA * r
    handles = [
        ((cx + r, cy + k), (cx + k, cy + r)),
        ((cx - k, cy + r), (cx - r, cy + k)),
        ((cx - r, cy - k), (cx - k, cy - r)),
        ((cx + k, cy - r), (cx + r, cy - k)),
    ]
    pen.moveTo(points[0])
    if clockwise:
        for i in range(3, -1, -1):
            pen.curveTo(handles[i][1], handles[i][0], points[i])
    else:
        for i in range(4):
            pen.curveTo(handles[i][0], handles[i][1], points[(i + 1) % 4])
    pen.closePath()


def main():
    source = TTFont(SOURCE)
    upm = source["head"].unitsPerEm
    cap = 1493  # DejaVu Sans's cap height
    outer = cap / 2 + 0.08 * upm
    inner = outer - 0.07 * upm
    cx, cy = outer + 0.07 * upm, cap / 2

    pen = TTGlyphPen(None)
    curves = Cu2QuPen(pen, max_err=1.0)
    # TrueType's outer contours run clockwise, holes the other way.
    circle(curves, cx, cy, outer, True)
    circle(curves, cx, cy, inner, False)
    letter = source.getGlyphSet()[source.getBestCmap()[ord("S")]]
    scale = 0.6
    offset = (cx - letter.width * scale / 2, cy - cap * scale / 2)
    letter.draw(TransformPen(pen, (scale, 0, 0, scale, *offset)))
    glyph = pen.glyph()

    builder = FontBuilder(upm, isTTF=True)
    builder.setupGlyphOrder([".notdef", "uni24C8"])
    builder.setupCharacterMap({0x24C8: "uni24C8"})
    builder.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "uni24C8": glyph})
    advance = round(2 * cx)
    builder.setupHorizontalMetrics({".notdef": (advance, 0), "uni24C8": (advance, 0)})
    ascent, descent = source["hhea"].ascent, source["hhea"].descent
    builder.setupHorizontalHeader(ascent=ascent, descent=descent)
    builder.setupNameTable({"familyName": "Keldran Circled S", "styleName": "Regular", "copyright": NOTICE})
    builder.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, usWinAscent=ascent, usWinDescent=-descent)
    builder.setupPost()
    builder.font.flavor = "woff2"
    builder.save(Path(__file__).with_name("circled-s.woff2"))


main()
