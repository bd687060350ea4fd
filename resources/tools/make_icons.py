#!/usr/bin/env python3
"""Writes the program's own SVG pictures (tool icons, outline icons, number-field arrows,
application icon and splash) into resources/. Run once after changing a drawing; the PNG
sizes are rendered from the SVGs by render_pngs.cpp."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

BLUE = "#185FA5"
DARK = "#3A3A3A"
GREY = "#5F5E5A"
GREEN = "#2D8A3E"
RED = "#C0392B"
ORANGE = "#E08A1E"
WATER = "#1F7FD0"
SOIL = "#C9A66B"
SOIL2 = "#9CC3A0"
PAPER = "#FFFFFF"
YELLOW = "#F2C94C"


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
            + body + '</svg>\n')


def line(x1, y1, x2, y2, c=DARK, w=2, cap="round"):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{c}" stroke-width="{w}" stroke-linecap="{cap}"/>'


def poly(points, fill="none", stroke=DARK, w=2, closed=True):
    tag = "polygon" if closed else "polyline"
    return (f'<{tag} points="{points}" fill="{fill}" stroke="{stroke}" stroke-width="{w}" '
            'stroke-linejoin="round" stroke-linecap="round"/>')


def rect(x, y, w, h, fill="none", stroke=DARK, sw=2, r=1.5):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}"/>'


def circle(cx, cy, r, fill="none", stroke=DARK, w=2):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{stroke}" stroke-width="{w}"/>'


def path(d, fill="none", stroke=DARK, w=2):
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{w}" '
            'stroke-linejoin="round" stroke-linecap="round"/>')


def text(x, y, s, size=7, fill=DARK, weight="bold"):
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans, Arial, sans-serif" font-size="{size}" '
            f'font-weight="{weight}" fill="{fill}" text-anchor="middle">{s}</text>')


def arrow(x1, y1, x2, y2, c=DARK, w=2):
    # a line with an open head at (x2, y2)
    import math
    a = math.atan2(y2 - y1, x2 - x1)
    h = 4.5
    p1 = (x2 - h * math.cos(a - 0.6), y2 - h * math.sin(a - 0.6))
    p2 = (x2 - h * math.cos(a + 0.6), y2 - h * math.sin(a + 0.6))
    return (line(x1, y1, x2, y2, c, w)
            + path(f"M{p1[0]:.2f} {p1[1]:.2f} L{x2} {y2} L{p2[0]:.2f} {p2[1]:.2f}", stroke=c, w=w))


def slope(fill=SOIL):
    return poly("2,20 2,14 9,14 15,8 22,8 22,20", fill=fill, stroke=DARK, w=1.5)


def doc(fill=PAPER, stroke=DARK):
    return path("M6 2 H14 L19 7 V22 H6 Z", fill=fill, stroke=stroke, w=1.6) + path("M14 2 V7 H19", stroke=stroke, w=1.6)


def doc_label(label, colour):
    return doc() + rect(3, 12, 16, 7, fill=colour, stroke=colour, sw=1, r=1) + text(11, 17.6, label, 5.5, PAPER)


def magnifier(sign):
    body = circle(10, 10, 6, fill=PAPER) + line(14.5, 14.5, 21, 21, DARK, 2.6)
    body += line(7, 10, 13, 10, BLUE)
    if sign == "+":
        body += line(10, 7, 10, 13, BLUE)
    return body


def floppy():
    return (path("M4 3 H17 L21 7 V21 H4 Z", fill=BLUE, stroke="#0C447C", w=1.5)
            + rect(7, 3.8, 9, 5, fill=PAPER, stroke="none", sw=0, r=0.5)
            + rect(7, 13, 11, 8, fill=PAPER, stroke="none", sw=0, r=0.5))


def picture():
    return (rect(2.5, 4.5, 19, 15, fill=PAPER, stroke=DARK, sw=1.6)
            + poly("4,18 10,11 14,15 16,13 20,18", fill=SOIL2, stroke="none", w=0)
            + circle(16.5, 8.5, 1.8, fill=YELLOW, stroke="none", w=0))


def gear():
    teeth = ""
    import math
    for k in range(8):
        a = k * math.pi / 4
        teeth += line(12 + 6.5 * math.cos(a), 12 + 6.5 * math.sin(a), 12 + 9.5 * math.cos(a), 12 + 9.5 * math.sin(a),
                      GREY, 3.2, "butt")
    return teeth + circle(12, 12, 6.5, fill=GREY, stroke=GREY, w=1) + circle(12, 12, 2.6, fill=PAPER, stroke="none", w=0)


def table(header=BLUE):
    return (rect(3, 4, 18, 16, fill=PAPER, stroke=DARK, sw=1.5, r=1)
            + rect(3, 4, 18, 4.5, fill=header, stroke=DARK, sw=1.5, r=1)
            + line(3, 12.5, 21, 12.5, GREY, 1) + line(3, 16.3, 21, 16.3, GREY, 1) + line(10, 8.5, 10, 20, GREY, 1))


ICONS = {
    "about": circle(12, 12, 9.5, fill=BLUE, stroke=BLUE) + line(12, 11, 12, 17, PAPER, 2.4) + circle(12, 7.3, 1.4, fill=PAPER, stroke="none", w=0),
    "add": line(12, 4, 12, 20, GREEN, 3.2) + line(4, 12, 20, 12, GREEN, 3.2),
    "analysis": slope() + path("M5 9 A 10 10 0 0 0 19 12", stroke=RED, w=2) + circle(13, 3.5, 1.6, fill=RED, stroke="none", w=0),
    "arrow-back-up": path("M9 14 L4 9 L9 4", stroke=BLUE, w=2.2) + path("M4 9 H15 A5 5 0 0 1 15 19 H12", stroke=BLUE, w=2.2),
    "arrow-forward-up": path("M15 14 L20 9 L15 4", stroke=BLUE, w=2.2) + path("M20 9 H9 A5 5 0 0 0 9 19 H12", stroke=BLUE, w=2.2),
    "arrow-narrow-right": arrow(3, 12, 21, 12, DARK, 2),
    "arrows-maximize": arrow(10, 10, 4, 4, BLUE) + arrow(14, 10, 20, 4, BLUE) + arrow(10, 14, 4, 20, BLUE) + arrow(14, 14, 20, 20, BLUE),
    "arrows-move": arrow(12, 12, 12, 2.5, BLUE) + arrow(12, 12, 12, 21.5, BLUE) + arrow(12, 12, 2.5, 12, BLUE) + arrow(12, 12, 21.5, 12, BLUE),
    "arrows-move-horizontal": arrow(12, 12, 2.5, 12, BLUE) + arrow(12, 12, 21.5, 12, BLUE),
    "assign-material": rect(2.5, 14, 13, 7, fill=SOIL, stroke=DARK, sw=1.5, r=1) + path("M13 12 L20 3 L22 5 L15 14 Z", fill=ORANGE, stroke=DARK, w=1.3) + path("M13 12 L11.5 15.5 L15 14", fill=DARK, stroke=DARK, w=1),
    "axes": arrow(4, 20, 4, 3, DARK) + arrow(4, 20, 21, 20, DARK) + line(8, 20, 8, 18, GREY, 1.4) + line(12, 20, 12, 18, GREY, 1.4) + line(16, 20, 16, 18, GREY, 1.4) + line(4, 16, 6, 16, GREY, 1.4) + line(4, 12, 6, 12, GREY, 1.4) + line(4, 8, 6, 8, GREY, 1.4),
    "clipboard-copy": rect(5, 4, 14, 17.5, fill="#F3E3C3", stroke=DARK, sw=1.5) + rect(8.5, 2.5, 7, 3.5, fill=GREY, stroke=DARK, sw=1, r=1) + line(8, 10, 16, 10, GREY, 1.4) + line(8, 13.5, 16, 13.5, GREY, 1.4) + line(8, 17, 13, 17, GREY, 1.4),
    "clone": rect(3, 3, 12, 12, fill=PAPER, stroke=GREY, sw=1.6) + rect(9, 9, 12, 12, fill="#E6F1FB", stroke=BLUE, sw=1.6),
    "collapse": path("M13 6 L7 12 L13 18", stroke=DARK, w=2.2) + path("M19 6 L13 12 L19 18", stroke=DARK, w=2.2),
    "compare-cases": rect(3, 11, 5, 10, fill=BLUE, stroke="none", sw=0, r=0.5) + rect(10, 5, 5, 16, fill=ORANGE, stroke="none", sw=0, r=0.5) + rect(17, 9, 5, 12, fill=GREEN, stroke="none", sw=0, r=0.5) + line(2, 21.5, 22.5, 21.5, DARK, 1.3),
    "computation-table": table() + text(15.5, 19.5, "Σ", 7, RED),
    "contour": '<ellipse cx="12" cy="12" rx="10" ry="7.5" fill="#E6F1FB" stroke="%s" stroke-width="1.5"/><ellipse cx="12" cy="12" rx="6.5" ry="4.8" fill="#B9D7F2" stroke="%s" stroke-width="1.5"/><ellipse cx="12" cy="12" rx="3" ry="2.2" fill="%s" stroke="none"/>' % (BLUE, BLUE, RED),
    "delete": path("M5 7 H19 L17.5 21 H6.5 Z", fill="#F5C6C0", stroke=RED, w=1.6) + line(3, 7, 21, 7, RED, 2) + path("M9 7 V4 H15 V7", stroke=RED, w=1.6) + line(10, 10.5, 10, 17.5, RED, 1.4) + line(14, 10.5, 14, 17.5, RED, 1.4),
    "device-floppy": floppy(),
    "eraser": path("M3 16 L12 7 L19 14 L13 20 H7 Z", fill="#F5B7C5", stroke=DARK, w=1.5) + path("M12 7 L15 4 L22 11 L19 14", fill=BLUE, stroke=DARK, w=1.5) + line(13, 20.5, 21, 20.5, DARK, 1.4),
    "exit": path("M14 4 H5 V20 H14", stroke=DARK, w=2) + arrow(9, 12, 21, 12, RED, 2.2),
    "export": path("M4 13 V20 H20 V13", stroke=DARK, w=2) + arrow(12, 15, 12, 3, GREEN, 2.2),
    "export-gsz": path("M3 13 V20 H15 V13", stroke=DARK, w=1.8) + arrow(9, 15, 9, 4, GREEN, 2) + text(18.5, 11, "G", 8, BLUE),
    "export-picture": picture() + circle(19, 19, 4.5, fill=GREEN, stroke=PAPER, w=1) + arrow(17, 21, 21, 17, PAPER, 1.5),
    "eye": path("M2 12 C6 5 18 5 22 12 C18 19 6 19 2 12 Z", fill=PAPER, stroke=DARK, w=1.6) + circle(12, 12, 3.5, fill=BLUE, stroke="none", w=0) + circle(12, 12, 1.4, fill=DARK, stroke="none", w=0),
    "file-plus": doc() + line(12.5, 11, 12.5, 19, GREEN, 2.2) + line(8.5, 15, 16.5, 15, GREEN, 2.2),
    "file-type-pdf": doc_label("PDF", RED),
    "folder-open": path("M2.5 19 V5 H9 L11 7 H19 V10", fill="#F2C94C", stroke="#9A7420", w=1.5) + path("M2.5 19 L6 10 H22 L18.5 19 Z", fill="#F7DC7A", stroke="#9A7420", w=1.5),
    "fs": rect(2, 5, 20, 14, fill="#FDECEA", stroke=RED, sw=1.6, r=2) + text(12, 15.5, "F.S.", 8, RED),
    "full-log": doc() + line(9, 10, 16, 10, GREY, 1.4) + line(9, 13, 16, 13, GREY, 1.4) + line(9, 16, 16, 16, GREY, 1.4) + line(9, 19, 13, 19, GREY, 1.4),
    "geometry": poly("2,21 2,14 9,14 15,8 22,8 22,21", fill=SOIL, stroke=DARK, w=1.5) + poly("2,21 2,17 22,15 22,21", fill=SOIL2, stroke=DARK, w=1.2) + circle(9, 14, 1.6, fill=BLUE, stroke="none", w=0) + circle(15, 8, 1.6, fill=BLUE, stroke="none", w=0),
    "grid": "".join(line(3 + 6 * i, 3, 3 + 6 * i, 21, GREY, 1.3) + line(3, 3 + 6 * i, 21, 3 + 6 * i, GREY, 1.3) for i in range(4)),
    "grid-search": "".join(circle(5 + 5 * i, 4 + 4 * j, 0.9, fill=BLUE, stroke="none", w=0) for i in range(4) for j in range(3)) + path("M3 15 A 10 10 0 0 0 21 17", stroke=RED, w=2),
    "help": circle(12, 12, 9.5, fill=GREEN, stroke=GREEN) + path("M9 9.5 A3 3 0 1 1 12 12.5 V14", stroke=PAPER, w=2.2) + circle(12, 17.3, 1.4, fill=PAPER, stroke="none", w=0),
    "import": path("M4 13 V20 H20 V13", stroke=DARK, w=2) + arrow(12, 3, 12, 15, BLUE, 2.2),
    "import-background": picture() + circle(19, 19, 4.5, fill=BLUE, stroke=PAPER, w=1) + arrow(21, 17, 17, 21, PAPER, 1.5),
    "import-dxf": doc_label("DXF", "#7A4FB0"),
    "import-gsz": doc_label("GSZ", BLUE),
    "import-tvd": doc_label("TVD", GREEN),
    "live-load": line(2, 20, 22, 20, DARK, 2) + arrow(5, 5, 5, 17, ORANGE, 2) + arrow(12, 5, 12, 17, ORANGE, 2) + arrow(19, 5, 19, 17, ORANGE, 2) + line(4, 5, 20, 5, ORANGE, 2),
    "loads-seismic": path("M2 12 L5 12 L7 6 L10 18 L13 4 L16 19 L18 12 L22 12", stroke=ORANGE, w=2) + line(2, 21, 22, 21, DARK, 1.5),
    "materials": poly("12,3 22,8 12,13 2,8", fill=SOIL2, stroke=DARK, w=1.4) + path("M2 12 L12 17 L22 12", stroke=DARK, w=1.4) + path("M2 16 L12 21 L22 16", stroke=DARK, w=1.4),
    "move-down": arrow(12, 3, 12, 21, BLUE, 2.4),
    "move-up": arrow(12, 21, 12, 3, BLUE, 2.4),
    "new-from-ai": doc() + path("M12.5 9 L13.8 13.2 L18 14.5 L13.8 15.8 L12.5 20 L11.2 15.8 L7 14.5 L11.2 13.2 Z", fill="#7A4FB0", stroke="none", w=0),
    "new-from-dimensions": poly("2,20 2,15 10,15 16,9 22,9 22,20", fill=SOIL, stroke=DARK, w=1.3) + arrow(10, 4, 2, 4, BLUE, 1.4) + arrow(10, 4, 22, 4, BLUE, 1.4) + line(2, 2, 2, 7, BLUE, 1) + line(22, 2, 22, 7, BLUE, 1),
    "ortho": path("M5 3 V19 H21", stroke=DARK, w=2.2) + rect(5, 14, 5, 5, fill="none", stroke=BLUE, sw=1.4, r=0),
    "osnap": rect(6, 6, 12, 12, fill="none", stroke=ORANGE, sw=2, r=0) + line(12, 2, 12, 22, DARK, 1.2) + line(2, 12, 22, 12, DARK, 1.2),
    "paste-coordinates": rect(4, 4, 15, 17.5, fill="#F3E3C3", stroke=DARK, sw=1.5) + rect(7.5, 2.5, 8, 3.5, fill=GREY, stroke=DARK, sw=1, r=1) + text(11.5, 16.5, "xy", 8, BLUE),
    "point": circle(12, 12, 4.5, fill=BLUE, stroke="#0C447C", w=1.5) + line(12, 2, 12, 6, GREY, 1.4) + line(12, 18, 12, 22, GREY, 1.4) + line(2, 12, 6, 12, GREY, 1.4) + line(18, 12, 22, 12, GREY, 1.4),
    "pointer": path("M6 3 L6 19 L10 15 L13 21.5 L16 20 L13 14 L19 14 Z", fill=PAPER, stroke=DARK, w=1.6),
    "polygon": poly("4,18 6,6 15,3 21,11 15,20", fill="#E6F1FB", stroke=BLUE, w=1.8) + "".join(circle(x, y, 1.7, fill=BLUE, stroke="none", w=0) for x, y in ((4, 18), (6, 6), (15, 3), (21, 11), (15, 20))),
    "preferences": gear(),
    "reinforcement": slope() + line(12, 11, 21, 15.5, GREY, 2) + line(13.5, 16, 21, 19, GREY, 2) + circle(12, 11, 1.4, fill=DARK, stroke="none", w=0) + circle(13.5, 16, 1.4, fill=DARK, stroke="none", w=0),
    "reinforcement-loads": slope() + line(12, 11, 21, 15.5, GREY, 2) + arrow(5, 3, 5, 12, ORANGE, 1.8) + arrow(9, 3, 9, 12, ORANGE, 1.8),
    "rename": rect(2.5, 7, 19, 10, fill=PAPER, stroke=DARK, sw=1.5, r=1.5) + text(8.5, 15.3, "Ab", 7, DARK) + line(16, 5, 16, 19, BLUE, 1.6) + line(14, 5, 18, 5, BLUE, 1.4) + line(14, 19, 18, 19, BLUE, 1.4),
    "results": rect(3, 3, 18, 18, fill=PAPER, stroke=DARK, sw=1.5, r=2) + path("M7 12.5 L10.5 16 L17 8", stroke=GREEN, w=2.6),
    "save-as": floppy() + path("M14 21 L15 17.5 L21.5 11 L24 13.5 L17.5 20 Z", fill=ORANGE, stroke=DARK, w=1),
    "slice": slope() + line(6, 14, 6, 20, DARK, 1.2) + line(10, 13, 10, 20, DARK, 1.2) + line(14, 9, 14, 20, DARK, 1.2) + line(18, 8, 18, 18, DARK, 1.2) + path("M3 14 A 12 12 0 0 0 21 8", stroke=RED, w=1.8),
    "slice-dxf": slope() + line(2, 17, 22, 11, "#7A4FB0", 2) + text(7, 7, "DXF", 6, "#7A4FB0"),
    "slice-forces": rect(8, 6, 8, 12, fill=SOIL, stroke=DARK, sw=1.4, r=0) + arrow(12, 8, 12, 22, RED, 1.8) + arrow(2, 12, 8, 12, BLUE, 1.8) + arrow(22, 12, 16, 12, BLUE, 1.8),
    "slip-surface": slope() + path("M4 14 A 12 12 0 0 0 20 8", stroke=RED, w=2.4),
    "snap": path("M5 4 V12 A7 7 0 0 0 19 12 V4 H15 V12 A3 3 0 0 1 9 12 V4 Z", fill=RED, stroke=DARK, w=1.3) + rect(5, 4, 4, 3.5, fill="#DDDDDD", stroke=DARK, sw=1, r=0) + rect(15, 4, 4, 3.5, fill="#DDDDDD", stroke=DARK, sw=1, r=0),
    "template": rect(2.5, 3, 19, 18, fill=PAPER, stroke=DARK, sw=1.5, r=1.5) + rect(5, 6, 14, 5, fill="#E3F1E6", stroke=GREEN, sw=1.2, r=0.5) + rect(5, 13, 6, 5.5, fill="#E6F1FB", stroke=BLUE, sw=1.2, r=0.5) + rect(13, 13, 6, 5.5, fill="#FCE9D0", stroke=ORANGE, sw=1.2, r=0.5),
    "tension-crack": slope() + path("M17 8 L16 11 L18 13 L16.5 17", stroke=DARK, w=1.8),
    "text-table": table() + text(15.5, 19.3, "T", 7, BLUE),
    "typography": path("M5 6 V4 H19 V6", stroke=DARK, w=2.2) + line(12, 4, 12, 20, DARK, 2.4) + line(9, 20, 15, 20, DARK, 2),
    "user-guide": path("M12 6 C9 4 5 4 2.5 5 V20 C5 19 9 19 12 21 C15 19 19 19 21.5 20 V5 C19 4 15 4 12 6 Z", fill="#E6F1FB", stroke=BLUE, w=1.5) + line(12, 6, 12, 21, BLUE, 1.4),
    "viewfinder": path("M3 8 V3 H8", stroke=DARK, w=2) + path("M16 3 H21 V8", stroke=DARK, w=2) + path("M21 16 V21 H16", stroke=DARK, w=2) + path("M8 21 H3 V16", stroke=DARK, w=2) + circle(12, 12, 2.2, fill=RED, stroke="none", w=0),
    "water-crack": path("M12 3 C12 3 5 11 5 15 A7 7 0 0 0 19 15 C19 11 12 3 12 3 Z", fill=WATER, stroke="#0C447C", w=1.4) + path("M9 15 A3 3 0 0 0 12 18", stroke=PAPER, w=1.5),
    "water-table": rect(2, 12, 20, 9, fill="#CFE6F8", stroke="none", sw=0, r=0) + line(2, 12, 22, 12, WATER, 2) + poly("12,10.5 9,6 15,6", fill=WATER, stroke=WATER, w=1) + line(8, 15, 16, 15, WATER, 1.2) + line(10, 18, 14, 18, WATER, 1.2),
    "zoom-in": magnifier("+"),
    "zoom-out": magnifier("-"),
}

TABLER = {
    # outline icons stroked in currentColor so that the engine recolours them per mode
    "list-details": '<path d="M13 5h8"/><path d="M13 9h5"/><path d="M13 15h8"/><path d="M13 19h5"/>'
                    '<rect x="3" y="4" width="6" height="6" rx="1"/><rect x="3" y="14" width="6" height="6" rx="1"/>',
    "dots": '<circle cx="5" cy="12" r="1"/><circle cx="12" cy="12" r="1"/><circle cx="19" cy="12" r="1"/>',
}


def tabler(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" '
            'stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">' + body + '</svg>\n')


def arrow_svg(up, colour):
    pts = "0,5 4,0 8,5" if up else "0,0 8,0 4,5"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="8" height="5" viewBox="0 0 8 5">'
            f'<polygon points="{pts}" fill="{colour}"/></svg>\n')


APP_ICON = ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
            '<rect x="8" y="8" width="240" height="240" rx="44" fill="#185FA5"/>'
            '<polygon points="8,200 8,150 88,150 160,84 248,84 248,200" fill="#D9C08C"/>'
            '<path d="M8 200 H248 V204 Q248 248 204 248 H52 Q8 248 8 204 Z" fill="#9CC3A0"/>'
            '<path d="M40 150 A 130 130 0 0 0 226 84" fill="none" stroke="#FF5A5A" stroke-width="16" '
            'stroke-linecap="round"/>'
            '<circle cx="150" cy="40" r="12" fill="#FFFFFF"/></svg>\n')

SPLASH = ('<svg xmlns="http://www.w3.org/2000/svg" width="800" height="451" viewBox="0 0 800 451">'
          '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
          '<stop offset="0" stop-color="#0C447C"/><stop offset="1" stop-color="#185FA5"/></linearGradient></defs>'
          '<rect width="800" height="451" fill="url(#sky)"/>'
          '<polygon points="360,451 360,330 520,330 640,210 800,210 800,451" fill="#D9C08C"/>'
          '<polygon points="360,451 360,390 800,360 800,451" fill="#9CC3A0"/>'
          '<polygon points="360,451 360,420 800,410 800,451" fill="#A3B4DC"/>'
          '<path d="M420 330 A 260 260 0 0 0 760 210" fill="none" stroke="#FF5A5A" stroke-width="6"/>'
          '<g stroke="#3A3A3A" stroke-width="1.5" opacity="0.45">'
          '<line x1="470" y1="330" x2="470" y2="382"/><line x1="520" y1="330" x2="520" y2="396"/>'
          '<line x1="570" y1="280" x2="570" y2="402"/><line x1="620" y1="230" x2="620" y2="400"/>'
          '<line x1="670" y1="210" x2="670" y2="387"/><line x1="720" y1="210" x2="720" y2="356"/></g>'
          '<circle cx="590" cy="80" r="6" fill="#FFFFFF"/>'
          '<line x1="590" y1="80" x2="420" y2="330" stroke="#FFFFFF" stroke-width="1.5" stroke-dasharray="6 5" opacity="0.6"/>'
          '<text x="30" y="110" font-family="DejaVu Sans, Arial, sans-serif" font-size="54" font-weight="bold" '
          'fill="#FFFFFF">Tarvelo2026</text>'
          '<text x="32" y="150" font-family="DejaVu Sans, Arial, sans-serif" font-size="20" fill="#E6F1FB">'
          'Slope stability by limit equilibrium</text>'
          '<text x="32" y="180" font-family="DejaVu Sans, Arial, sans-serif" font-size="14" fill="#B9D7F2">'
          'Fellenius · Bishop · Janbu · Spencer · Morgenstern-Price</text></svg>\n')


def write(rel, content):
    p = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w", encoding="utf-8") as f:
        f.write(content)


def main():
    for name, body in ICONS.items():
        assert "currentColor" not in body
        write(f"icons/{name}.svg", svg(body))
    for name, body in TABLER.items():
        write(f"icons/tabler/{name}.svg", tabler(body))
    write("style/field-up.svg", arrow_svg(True, "#5F5E5A"))
    write("style/field-up-disabled.svg", arrow_svg(True, "#B4B2A9"))
    write("style/field-down.svg", arrow_svg(False, "#5F5E5A"))
    write("style/field-down-disabled.svg", arrow_svg(False, "#B4B2A9"))
    write("tools/app-icon.svg", APP_ICON)
    write("tools/splash.svg", SPLASH)
    print(len(ICONS), "tool icons")


if __name__ == "__main__":
    main()
