#!/usr/bin/python3
# An A4 slope drawing for trying the background drawing by hand: a grid of 10 m squares (50 points
# each, the origin 50 points from the left and 142 points from the bottom), the ground line and
# the axis numbers. Usage: scripts/background-drawing.py out.pdf
import sys

import cairo

surface = cairo.PDFSurface(sys.argv[1], 595, 842)
c = cairo.Context(surface)
c.set_source_rgb(0.5, 0.5, 0.5)
c.set_line_width(0.7)
for i in range(11):
    c.move_to(50 + 50 * i, 150)
    c.line_to(50 + 50 * i, 700)
    c.stroke()
for j in range(12):
    c.move_to(50, 700 - 50 * j)
    c.line_to(550, 700 - 50 * j)
    c.stroke()
c.set_source_rgb(0, 0, 0)
c.set_line_width(2.5)
ground = [(0, 20), (20, 20), (40, 40), (60, 40), (100, 40)]
c.move_to(50 + 5 * ground[0][0], 700 - 5 * ground[0][1])
for x, y in ground[1:]:
    c.line_to(50 + 5 * x, 700 - 5 * y)
c.stroke()
c.select_font_face("DejaVu Sans")
c.set_font_size(10)
for i in range(0, 11, 2):
    c.move_to(44 + 50 * i, 716)
    c.show_text(str(10 * i))
for j in range(0, 12, 2):
    c.move_to(24, 704 - 50 * j)
    c.show_text(str(10 * j))
c.set_font_size(14)
c.move_to(200, 770)
c.show_text("SECTION A-A (m)")
surface.finish()
