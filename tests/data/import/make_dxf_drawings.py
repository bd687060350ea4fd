"""Writes one small drawing in several DXF versions (and once in binary DXF) for the reader tests.

Usage: make_dxf_drawings.py OUTPUT_FOLDER
Writes r12.dxf, r2000.dxf, r2010.dxf, r2018.dxf and r2000-binary.dxf. Every file holds the same
straight lines; R12 has no LWPOLYLINE, so there the polylines are 2-D POLYLINEs.
"""
import os
import sys

import ezdxf


def polyline(msp, version, points, layer, closed=False, bulges=None):
    if version == "R12":
        pl = msp.add_polyline2d([(x, y) for x, y in points], dxfattribs={"layer": layer})
        if bulges:
            for vertex, bulge in zip(pl.vertices, bulges):
                vertex.dxf.bulge = bulge
        if closed:
            pl.close(True)
        return pl
    rows = [(x, y, 0, 0, bulges[i] if bulges else 0) for i, (x, y) in enumerate(points)]
    return msp.add_lwpolyline(rows, format="xyseb", close=closed,
                              dxfattribs={"layer": layer, "const_width": 0.1, "elevation": 1.5})


def write(version, path, fmt="asc"):
    doc = ezdxf.new(version)
    for name in ("CLAY", "SAND", "ROCK", "ARC", "NOTES"):
        doc.layers.add(name)
    msp = doc.modelspace()
    block = doc.blocks.new(name="MARK")
    block.add_line((0, 0), (1, 1), dxfattribs={"layer": "CLAY"})
    # The numbers CAD programs put on entities beside their points: a colour by index and as true
    # colour, a lineweight, a linetype scale, a thickness, an extrusion and, from R2000 on,
    # transparency and application data of every number kind.
    clay = msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "CLAY", "color": 3, "thickness": 0.5,
                                                      "extrusion": (0, 0, 1)})
    if version != "R12":
        clay.dxf.lineweight = 35
        clay.dxf.ltscale = 2.0
        clay.rgb = (200, 120, 40)
        clay.transparency = 0.25
        doc.appids.new("TARVELO")
        clay.set_xdata("TARVELO", [(1000, "note"), (1040, 2.5), (1070, 7), (1071, 123456), (1010, (1, 2, 3))])
    msp.add_blockref("MARK", (3, 3), dxfattribs={"layer": "NOTES"})
    polyline(msp, version, [(0, 0), (10, 0), (10, 2), (0, 2)], "SAND", closed=True)
    msp.add_circle((5, 5), 1.5, dxfattribs={"layer": "NOTES"})
    msp.add_text("Section A-A", dxfattribs={"layer": "NOTES", "insert": (1, 8), "height": 0.5})
    msp.add_polyline2d([(0, -1), (5, -2.5), (10, -1)], dxfattribs={"layer": "ROCK"})
    polyline(msp, version, [(0, 5), (2, 5), (4, 6)], "ARC", bulges=[0.5, 0, 0])
    msp.add_line((-1.25, 3.5), (11.75, 3.5), dxfattribs={"layer": "NOTES"})
    doc.saveas(path, fmt=fmt)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for version, name in (("R12", "r12"), ("R2000", "r2000"), ("R2010", "r2010"), ("R2018", "r2018")):
        write(version, os.path.join(out, name + ".dxf"))
    write("R2000", os.path.join(out, "r2000-binary.dxf"), fmt="bin")


if __name__ == "__main__":
    main()
