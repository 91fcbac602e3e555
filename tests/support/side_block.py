#!/usr/bin/env python3
"""A floodplain side channel joined to a river project as a second block (W 3).

Takes a project of make_meander.py (koordina in the five-number layout, its control) and adds a
straight channel that leaves one edge of the floodplain at right angles: its first
cross-section stands along `width` cells of that edge, the grid points of the edge of the river
cross-sections J-1 .. J+Y-2 (J the joint's cross-section, Y the points per cross-section), and its
further cross-sections stand `spacing` m apart, each point moved straight out from its edge
point along the river's cross-section line. The side channel's bed falls away from the river
at `slope`, from the level of the edge point it starts at.

The river's own end becomes the closed side of the joint's first block; the water leaving
there is given by a G 7 record on that side (side 11, an outflow of `main` m3/s), the rest of
the inflow leaves through the side channel's end (G 7 side -1). W 3 1 X J (right edge, j = 1)
or W 3 1 X -J (left edge, j = Y) ties the side channel's first cross-section to the edge.

With --reverse the river is numbered from its outlet up: its upstream end is then the side of
the joint, the inflow enters there (G 7 side 11) and `main` m3/s leave through the river's
outlet at i = 1.

With --river NX the project holds side channels already after the river's NX cross-sections:
the new one leaves the river's edge as well and follows the last of them in the numbering. The
end of the last side channel becomes the side of the new joint b (G 7 side 10 + b, an outflow of
`main` m3/s); the new channel's end lets out what the old end let out less that.

Usage: side_block.py DIR --joint J --edge right|left --sections N --spacing S --main Q
                     [--slope SLOPE] [--depth D] [--reverse] [--river NX]
The project in DIR is rewritten in place.
"""

import argparse
import math
import os
import re
import sys


def read_koordina(path):
    points = {}
    with open(path) as src:
        for line in src:
            words = line.split()
            if len(words) >= 5:
                points[(int(words[0]), int(words[1]))] = tuple(float(v) for v in words[2:5])
    return points


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("dir")
    parser.add_argument("--joint", type=int, required=True)
    parser.add_argument("--edge", choices=("right", "left"), required=True)
    parser.add_argument("--sections", type=int, required=True)
    parser.add_argument("--spacing", type=float, required=True)
    parser.add_argument("--main", type=float, required=True, help="m3/s leaving the river's end")
    parser.add_argument("--slope", type=float, default=0.001)
    parser.add_argument("--depth", type=float, default=0.7, help="m of water at the side outlet")
    parser.add_argument("--reverse", action="store_true",
                        help="number the river from its outlet up: its upstream end becomes the "
                        "side of the joint, through which the inflow enters")
    parser.add_argument("--river", type=int, default=0,
                        help="the river's cross-sections, when side channels follow them already")
    args = parser.parse_args(argv)

    koordina = os.path.join(args.dir, "koordina")
    control = os.path.join(args.dir, "control")
    points = read_koordina(koordina)
    last = max(i for i, _ in points)  # the grid's last cross-section so far
    nx = args.river if args.river > 0 else last
    ny = max(j for _, j in points)
    if args.reverse and args.river > 0:
        sys.exit("--reverse numbers a river without side channels")
    if args.reverse:
        # Cross-sections counted from the outlet and points from the left edge, so that j
        # still lies to the left of i: the river flows towards i = 1.
        points = {(nx + 1 - i, ny + 1 - j): p for (i, j), p in points.items()}
        with open(koordina, "w") as out:
            for i in range(1, nx + 1):
                for j in range(1, ny + 1):
                    out.write("%d %d %.4f %.4f %.4f\n" % ((i, j) + points[(i, j)]))
    joint = args.joint
    if joint - 1 < 1 or joint + ny - 2 > nx - 1:
        sys.exit("--joint %d: the edge points %d..%d must lie before the river's end %d"
                 % (joint, joint - 1, joint + ny - 2, nx))
    edge = 1 if args.edge == "right" else ny
    inner = 2 if args.edge == "right" else ny - 1

    # Point j of the side channel's cross-sections starts from edge point m of the river: on the
    # right edge m rises with j, on the left edge it falls (the side channel's j runs
    # downstream along the right edge, upstream along the left one, so that its i runs away
    # from the river with j to the left of i).
    def edge_point(j):
        return joint + j - 2 if args.edge == "right" else joint + ny - 1 - j

    side = []
    for q in range(args.sections):
        distance = (q + 1) * args.spacing
        row = []
        for j in range(1, ny + 1):
            m = edge_point(j)
            x, y, z = points[(m, edge)]
            xi, yi, _ = points[(m, inner)]
            out = math.hypot(x - xi, y - yi)
            dx, dy = (x - xi) / out, (y - yi) / out
            row.append((x + distance * dx, y + distance * dy, z - args.slope * distance))
        side.append(row)
    with open(koordina, "a") as out:
        for q, row in enumerate(side):
            for j, (x, y, z) in enumerate(row, start=1):
                out.write("%d %d %.4f %.4f %.4f\n" % (last + 1 + q, j, x, y, z))

    total = last + args.sections
    with open(control) as src:
        text = src.read()
    nz = int(re.search(r"^G 1 \d+ \d+ (\d+)", text, re.M).group(1))
    inflow = float(re.search(r"^W 1 \S+ (\S+)", text, re.M).group(1))
    outletbed = side[-1][(ny - 1) // 2][2]
    level = outletbed + args.depth
    joints = re.search(r"^W 3 (\d+)(( -?\d+ -?\d+)*)", text, re.M)
    pairs = joints.group(2).split() if joints else []
    number = len(pairs) // 2 + 1  # the new joint
    lines = []
    for line in text.splitlines():
        if line.startswith("W 3 "):
            continue
        if args.river > 0 and line.startswith("G 7 1 -1"):
            words = line.split()
            outlet = float(words[10])
            line = ("G 7 1 %d 2 %d 2 %d 0 0 %.1f 0.0 0.0 0.0   the last side channel's end, "
                    "side of joint %d" % (10 + number, ny, nz, args.main, number))
            lines.append(line)
            line = ("G 7 1 -1 2 %d 2 %d 0 0 %.1f 0.0 0.0 0.0   the new side channel's end"
                    % (ny, nz, outlet - args.main))
            lines.append(line)
            continue
        if line.startswith("G 1 "):
            line = re.sub(r"^G 1 \d+", "G 1 %d" % total, line)
        elif line.startswith("G 7 0 1") and args.reverse:
            line = "G 7 1 1 2 %d 2 %d 0 0 %.1f 0.0 0.0 0.0   the river's outlet" % (
                ny, nz, args.main)
        elif line.startswith("G 7 1 -1") and args.reverse:
            line = ("G 7 0 11 2 %d 2 %d 0 0 %.1f 0.0 0.0 0.0   the river's inflow, side of joint 1"
                    % (ny, nz, inflow))
            lines.append(line)
            line = ("G 7 1 -1 2 %d 2 %d 0 0 %.1f 0.0 0.0 0.0   the side channel's end"
                    % (ny, nz, inflow - args.main))
        elif line.startswith("G 7 1 -1"):
            line = "G 7 1 11 2 %d 2 %d 0 0 %.1f 0.0 0.0 0.0   the river's end, side of joint 1" % (
                ny, nz, args.main)
            lines.append(line)
            line = ("G 7 1 -1 2 %d 2 %d 0 0 %.1f 0.0 0.0 0.0   the side channel's end"
                    % (ny, nz, inflow - args.main))
        elif line.startswith("W 1 "):
            words = line.split()
            line = "W 1 %s %s %.3f    side outlet level" % (words[2], words[3], level)
        elif line.startswith("W 2 "):
            listed = sorted(set(list(range(1, nx + 1, 10)) + [nx, nx + 1, last, last + 1, total]))
            line = "W 2 %d %s" % (len(listed), " ".join(str(i) for i in listed))
        lines.append(line)
    pairs += [str(last), str(joint if args.edge == "right" else -joint)]
    lines.append("W 3 %d %s" % (len(pairs) // 2, " ".join(pairs)))
    with open(control, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
