#!/usr/bin/env python3
"""A meandering gravel-bed reach with floodplains, from survey points to a NORUK project.

The reach: a channel 30 m wide and 2.5 m deep between floodplains of 35 m on each side, along a
centreline of straights and circular bends (R = 70 m through 150 degrees, 200 m through 120,
80 m through 120 and 150 m through 90; R/B = 2.3 and 2.7 in the two sharp ones), about 2 km
long with a slope of 0.5 m per km. The channel bed falls towards the outer bank of every bend
(a point bar at the inner one), and the floodplains rise 0.3 m towards the edge of the grid.
At the flood discharge of 150 m3/s the floodplains are wet, 0.4 to 0.8 m deep.

What the script does, as an engineer does it with a survey:

1. `geodata`: the terrain points, in survey coordinates (easting about 5.7e5 m, northing about
   6.64e6 m): one record `E x y z` a point, on cross-section lines every 20 m along the river
   (points 2 m apart in the channel, 5 m on the floodplains), levels rounded to the centimetre
   as a surveyor gives them.
2. `koordina`: the grid (five-number layout `i j x y z`, docs/input.md), in a local frame: the
   easting and northing less the origin EAST0, NORTH0 below, so that the grid keeps its
   precision in every file. Cross-sections stand normal to the centreline, evenly spaced along
   it; j runs from the right bank (j = 1) to the left bank (j = y) looking downstream; the
   points are closer together in the channel than on the floodplains. The bed level of every
   grid point is read from the terrain points alone: each point is placed on its survey line
   (its distance along and across the centreline), the level is interpolated linearly across
   along each line and then linearly along the river between the two lines around the point.
3. `control`: the settings of README ("Settings for a fast converged answer") with the grid
   sizes, the start surface at the outlet from Manning-Strickler's law, and the inflow and
   outflow through the two ends.

Usage: make_meander.py [--size ci|100k|1m] [--grid X Y Z] [--out DIR] [--threads N]
                       [--geodata FILE] [--bends N] [--radius R] [--bend-angle DEG] [--length L]
The project is written into the current directory unless --out names another. --geodata takes
the terrain points of a file instead of the survey: every record `E x y z` is read whole, or the
script ends naming the line and the value; lines of text (a header) are skipped, counted and
the first named; points more than SURVEY_REACH from the centreline give no level and are said.
The default size (ci: 201 x 21 x 9 grid lines, 32 000 cells) is the project bundled here;
100k makes 401 x 26 x 11 (100 000 cells), 1m 1001 x 51 x 21 (1 000 000 cells).
--bends, --radius, --bend-angle and --length make another meander of the same channel: equal
circular bends turning alternately left and right between equal straights (docs/meander.md).
Only the Python standard library is used.
"""

import argparse
import bisect
import math
import os
import random
import sys

# ---- The reach ----

EAST0 = 570000.0  # local origin of koordina in the survey frame, m
NORTH0 = 6640000.0
START_EAST = 570412.35  # survey position of the upstream end of the centreline, m
START_NORTH = 6640231.80
START_HEADING = math.radians(20.0)  # direction of the river at the upstream end, from east

# Centreline: ('s', length) a straight, ('b', radius, degrees) a bend, positive to the left.
CENTRELINE = [
    ("s", 200.0),
    ("b", 70.0, 150.0),
    ("s", 120.0),
    ("b", 200.0, -120.0),
    ("s", 120.0),
    ("b", 80.0, 120.0),
    ("s", 120.0),
    ("b", 150.0, -90.0),
    ("s", 450.0),
]
# Curvature eases in and out of a bend over this length (m), as a river's does.
CURVATURE_EASE = 30.0

CHANNEL_HALFWIDTH = 15.0  # m, bank top to bank top 30 m
CHANNEL_DEPTH = 2.5  # m, bank top to the middle of the channel bed
BANK_WIDTH = 5.0  # m, plan width of each bank slope (1:2)
FLOODPLAIN_HALFWIDTH = 50.0  # m, from the centreline to the edge of the grid
FLOODPLAIN_RISE = 0.3  # m, rise of the floodplain from the bank top to the grid edge
POINTBAR = 1.6  # m, bed tilt across the channel bed per unit of B/R in a bend
TOP_LEVEL = 103.0  # m, bank top at the upstream end
SLOPE = 0.0005  # bed slope along the centreline
STRICKLER = 33.0  # m^(1/3)/s, gravel bed
DISCHARGE = 150.0  # m3/s, the flood

SURVEY_SPACING = 20.0  # m between survey lines
SURVEY_CHANNEL_STEP = 2.0  # m between points across the channel
SURVEY_PLAIN_STEP = 5.0  # m between points on the floodplains
SURVEY_SEED = 5555  # the survey's small level errors are the same on every run
# A terrain point farther than this from the centreline (m) lies beyond the grid's edge by more
# than a survey line's spacing: it gives no level of the reach and is left out, and said.
SURVEY_REACH = FLOODPLAIN_HALFWIDTH + SURVEY_SPACING

SIZES = {"ci": (201, 21, 9), "100k": (401, 26, 11), "1m": (1001, 51, 21)}


def segments():
    """The centreline as a list of (start s, length, radius or None, sign), and its length."""
    out = []
    s = 0.0
    for seg in CENTRELINE:
        if seg[0] == "s":
            out.append((s, seg[1], None, 0.0))
            s += seg[1]
        else:
            radius, degrees = seg[1], seg[2]
            length = radius * math.radians(abs(degrees))
            out.append((s, length, radius, math.copysign(1.0, degrees)))
            s += length
    return out, s


SEGMENTS, LENGTH = segments()

# Another meander: a train of equal circular bends turning alternately left and right (the first
# to the left) between equal straights, the same channel and floodplains as the reach above.
SHAPE_RADIUS = 100.0  # m, bend radius of the centreline when --bends etc. leave it unsaid
SHAPE_BEND_ANGLE = 120.0  # degrees through which each bend turns the river
SHAPE_BENDS = 4
# The cross-sections of a bend meet at its centre of curvature: the grid's inner edge, at
# FLOODPLAIN_HALFWIDTH from the centreline, must stay clear of it by a fifth of the half-width.
MIN_RADIUS = 1.2 * FLOODPLAIN_HALFWIDTH


def meander_plan(bends, radius, bend_angle, length):
    """The centreline of `bends` alternating bends of radius (m) through bend_angle (degrees),
    the straights between and at both ends of one length, the whole `length` (m) long; or the
    reason why no such reach can be gridded."""
    if bends < 1:
        return None, "--bends %d: a meander needs at least one bend" % bends
    if radius < MIN_RADIUS:
        return None, ("--radius %g m: the cross-sections of the bend would cross on its inner "
                      "floodplain (the grid reaches %g m from the centreline); at least %g m"
                      % (radius, FLOODPLAIN_HALFWIDTH, MIN_RADIUS))
    if not 0.0 < bend_angle <= 180.0:
        return None, ("--bend-angle %g: a bend turns the river through more than 0 and at most "
                      "180 degrees, or the reach runs back over itself" % bend_angle)
    arc = radius * math.radians(bend_angle)
    if arc < 2.0 * CURVATURE_EASE:
        return None, ("--radius %g m through --bend-angle %g degrees: a bend of %.0f m is shorter "
                      "than twice the %.0f m over which a bend's curvature eases in and out"
                      % (radius, bend_angle, arc, CURVATURE_EASE))
    straight = (length - bends * arc) / (bends + 1)
    if straight < CURVATURE_EASE:
        return None, ("--length %g m: %d bends of %.0f m leave straights of %.0f m between them, "
                      "at least %.0f m are needed (%.0f m of reach)"
                      % (length, bends, arc, straight, CURVATURE_EASE,
                         bends * arc + (bends + 1) * CURVATURE_EASE))
    plan = [("s", straight)]
    for m in range(bends):
        plan.append(("b", radius, bend_angle if m % 2 == 0 else -bend_angle))
        plan.append(("s", straight))
    return plan, None


def set_centreline(plan):
    """Makes plan the centreline of the reach every later step follows."""
    global CENTRELINE, SEGMENTS, LENGTH
    CENTRELINE = plan
    SEGMENTS, LENGTH = segments()


def raw_curvature(s):
    for start, length, radius, sign in SEGMENTS:
        if start <= s < start + length:
            return 0.0 if radius is None else sign / radius
    return 0.0


def curvature(s):
    """Curvature (1/m, positive to the left) eased over CURVATURE_EASE by a running mean."""
    n = 12
    total = 0.0
    for m in range(n + 1):
        total += raw_curvature(s - 0.5 * CURVATURE_EASE + CURVATURE_EASE * m / n)
    return total / (n + 1)


class Centreline:
    """Position and heading along the centreline, integrated from the eased curvature."""

    def __init__(self, step=0.5):
        self.step = step
        count = int(math.ceil(LENGTH / step))
        self.s = [0.0]
        self.x = [START_EAST]
        self.y = [START_NORTH]
        self.theta = [START_HEADING]
        for m in range(count):
            s0 = self.s[-1]
            ds = min(step, LENGTH - s0)
            kappa = curvature(s0 + 0.5 * ds)
            theta_mid = self.theta[-1] + 0.5 * ds * kappa
            self.x.append(self.x[-1] + ds * math.cos(theta_mid))
            self.y.append(self.y[-1] + ds * math.sin(theta_mid))
            self.theta.append(self.theta[-1] + ds * kappa)
            self.s.append(s0 + ds)

    def at(self, s):
        """Position (x, y) and heading at distance s along the centreline."""
        s = min(max(s, 0.0), LENGTH)
        m = min(int(s / self.step), len(self.s) - 2)
        w = (s - self.s[m]) / (self.s[m + 1] - self.s[m])
        x = self.x[m] + w * (self.x[m + 1] - self.x[m])
        y = self.y[m] + w * (self.y[m + 1] - self.y[m])
        theta = self.theta[m] + w * (self.theta[m + 1] - self.theta[m])
        return x, y, theta

    def point(self, s, n):
        """Plan position of the point n metres left of the centreline at s."""
        x, y, theta = self.at(s)
        return x - n * math.sin(theta), y + n * math.cos(theta)


def terrain_level(s, n):
    """The true terrain (m) at distance s along and n across (left positive) the centreline."""
    top = TOP_LEVEL - SLOPE * s
    a = abs(n)
    if a >= CHANNEL_HALFWIDTH:
        rise = FLOODPLAIN_RISE * (a - CHANNEL_HALFWIDTH) / (FLOODPLAIN_HALFWIDTH - CHANNEL_HALFWIDTH)
        return top + rise
    # Channel: a flat bed between two bank slopes, tilted down towards the outer bank of a
    # bend (the outer bank lies on the side opposite to the curvature's sign).
    inner = CHANNEL_HALFWIDTH - BANK_WIDTH
    tilt = -POINTBAR * curvature(s) * 2.0 * CHANNEL_HALFWIDTH * (max(-inner, min(inner, n)) / inner)
    bed = top - CHANNEL_DEPTH - tilt * 0.5
    if a <= inner:
        return bed
    # Bank slope from the bed at |n| = inner to the bank top at the channel edge.
    w = (a - inner) / BANK_WIDTH
    return bed + w * (top - bed)


def survey_offsets():
    """Distances across the centreline of the points of one survey line, right to left."""
    offsets = []
    n = -FLOODPLAIN_HALFWIDTH - 2.0
    while n < -CHANNEL_HALFWIDTH:
        offsets.append(n)
        n += SURVEY_PLAIN_STEP
    n = -CHANNEL_HALFWIDTH
    while n < CHANNEL_HALFWIDTH:
        offsets.append(n)
        n += SURVEY_CHANNEL_STEP
    n = CHANNEL_HALFWIDTH
    while n <= FLOODPLAIN_HALFWIDTH + 2.0 + 1e-9:
        offsets.append(n)
        n += SURVEY_PLAIN_STEP
    return offsets


def make_survey(line):
    """Terrain points (x, y, z) in survey coordinates on lines every SURVEY_SPACING m."""
    rng = random.Random(SURVEY_SEED)
    points = []
    count = int(math.floor((LENGTH + 10.0) / SURVEY_SPACING)) + 1
    for m in range(count + 1):
        s = -10.0 + m * SURVEY_SPACING
        for n in survey_offsets():
            x, y = line.point(s, n)
            # A surveyor's rod: levels to the centimetre, with small errors of the ground.
            z = terrain_level(min(max(s, 0.0), LENGTH), n) + rng.uniform(-0.02, 0.02)
            points.append((x, y, round(z, 2)))
    return points


def write_geodata(path, points):
    with open(path, "w") as out:
        out.write("meander reach: terrain points e x y z, survey coordinates, m\n")
        for x, y, z in points:
            out.write("E %.2f %.2f %.2f\n" % (x, y, z))


def is_number(word):
    """A word that is a finite number in full, as the program reads one ("1O2.72" is none)."""
    if "_" in word:
        return False
    try:
        return math.isfinite(float(word))
    except ValueError:
        return False


def record_start(word):
    """The capital E alone or followed by a number starts a record; "Easting" is text."""
    return word[0] == "E" and (len(word) == 1 or word[1] in "0123456789+-.")


def read_geodata(path):
    """The terrain points of a geodata file, read as the program reads them: every record
    `E x y z` whole, or the script ends naming the file, the line and the value."""
    points = []
    lines = []
    textlines = []
    with open(path) as src:
        for number, text in enumerate(src, start=1):
            words = text.split()
            start = next((n for n, word in enumerate(words) if record_start(word)), None)
            if start is None:
                if words:
                    textlines.append((number, text.strip()))
                continue
            if start > 0:
                textlines.append((number, " ".join(words[:start])))
            first = words[start]
            fields = ([first[1:]] if len(first) > 1 else []) + words[start + 1:]
            where = "%s, line %d" % (path, number)
            if len(fields) < 3:
                sys.exit("%s: the record E x y z needs 3 numbers, the line holds %d (%s)"
                         % (where, len(fields), text.strip()))
            for word in fields[:3]:
                if not is_number(word):
                    sys.exit("%s: value %s is not a finite number (record E x y z)" % (where, word))
            if len(fields) > 3 and (is_number(fields[3]) or record_start(fields[3])):
                sys.exit("%s: value %s stands behind the record E x y z: one record to a line"
                         % (where, fields[3]))
            points.append(tuple(float(v) for v in fields[:3]))
            lines.append(number)
    said = "%s: %d terrain points read" % (path, len(points))
    if textlines:
        said += ', %d line(s) of text skipped (line %d: "%s")' % (
            len(textlines), textlines[0][0], textlines[0][1][:60])
    print(said)
    if not points:
        sys.exit("%s: no record E x y z in the file" % path)
    return points, lines


class SurveyInterpolation:
    """Bed levels from terrain points: across each survey line, then along the river."""

    def __init__(self, line, points):
        # Each point's distance along and across the centreline, from the nearest centreline
        # station. A point off the centreline of a bend finds its s only to a metre or so, the
        # survey lines stand SURVEY_SPACING apart: the points sorted by s fall into one line
        # until a gap of a quarter of the spacing. (Rounding s to the spacing would cut lines
        # that stand on the half-way marks of the rounding in two, or join two of them.)
        stations = [(line.s[m], line.x[m], line.y[m], line.theta[m]) for m in range(0, len(line.s), 4)]
        grid = {}
        cell = SURVEY_REACH  # the 3 x 3 cells around a point hold every station within reach
        for st in stations:
            grid.setdefault((int(st[1] // cell), int(st[2] // cell)), []).append(st)
        located = []
        self.unused = []  # indices of the points beyond SURVEY_REACH
        for index, (x, y, z) in enumerate(points):
            best = None
            cx, cy = int(x // cell), int(y // cell)
            for gx in range(cx - 1, cx + 2):
                for gy in range(cy - 1, cy + 2):
                    for st in grid.get((gx, gy), []):
                        d2 = (x - st[1]) ** 2 + (y - st[2]) ** 2
                        if best is None or d2 < best[0]:
                            best = (d2, st)
            if best is None or best[0] > SURVEY_REACH ** 2:
                self.unused.append(index)
                continue
            s0, x0, y0, th = best[1]
            along = (x - x0) * math.cos(th) + (y - y0) * math.sin(th)
            across = -(x - x0) * math.sin(th) + (y - y0) * math.cos(th)
            located.append((s0 + along, across, z))
        located.sort()
        groups = []
        for m, point in enumerate(located):
            if m == 0 or point[0] - located[m - 1][0] > 0.25 * SURVEY_SPACING:
                groups.append([])
            groups[-1].append((point[1], point[2], point[0]))
        self.lines = []
        for pts in groups:
            pts.sort()
            s = sum(p[2] for p in pts) / len(pts)
            self.lines.append((s, [p[0] for p in pts], [p[1] for p in pts]))
        self.stations = [entry[0] for entry in self.lines]

    @staticmethod
    def across(offsets, levels, n):
        if n <= offsets[0]:
            return levels[0]
        if n >= offsets[-1]:
            return levels[-1]
        m = bisect.bisect_right(offsets, n) - 1
        w = (n - offsets[m]) / (offsets[m + 1] - offsets[m])
        return levels[m] + w * (levels[m + 1] - levels[m])

    def level(self, s, n):
        m = bisect.bisect_right(self.stations, s) - 1
        m = max(0, min(m, len(self.lines) - 2))
        s0, o0, z0 = self.lines[m]
        s1, o1, z1 = self.lines[m + 1]
        w = max(0.0, min(1.0, (s - s0) / (s1 - s0)))
        return (1.0 - w) * self.across(o0, z0, n) + w * self.across(o1, z1, n)


def lateral_offset(j, ny):
    """Distance left of the centreline of point j (1..ny): closer points in the channel."""
    u = 2.0 * (j - 1) / (ny - 1) - 1.0
    share = 0.7  # of the mean spacing at the centre; the edges take 3 - 2 share of it
    return FLOODPLAIN_HALFWIDTH * (share * u + (1.0 - share) * u ** 3)


def level_distribution(nz):
    """G 3: grid levels in percent of the depth, closer together near the bed."""
    return [100.0 * (k / (nz - 1)) ** 1.5 for k in range(nz)]


def write_koordina(path, line, survey, nx, ny):
    with open(path, "w") as out:
        for i in range(1, nx + 1):
            s = LENGTH * (i - 1) / (nx - 1)
            for j in range(1, ny + 1):
                n = lateral_offset(j, ny)
                x, y = line.point(s, n)
                z = survey.level(s, n)
                out.write("%d %d %.4f %.4f %.4f\n" % (i, j, x - EAST0, y - NORTH0, z))


def uniform_flow_level(offsets, beds, parts, flow, low, high):
    """Water level of uniform flow by Manning-Strickler's law over the cross-section of bed
    levels beds at lateral offsets, each part (from, to) of it with its own hydraulic radius
    (divided channel): the level between low and high (m) at which the parts carry the
    discharge together, found by bisection. flow is (discharge m3/s, Strickler number, slope)."""
    discharge, strickler, slope = flow

    def carried(level):
        total = 0.0
        for part in parts:
            area = 0.0
            perimeter = 0.0
            for m in range(len(offsets) - 1):
                mid = 0.5 * (offsets[m] + offsets[m + 1])
                if not (part[0] <= mid < part[1]):
                    continue
                d0 = max(level - beds[m], 0.0)
                d1 = max(level - beds[m + 1], 0.0)
                dn = offsets[m + 1] - offsets[m]
                area += 0.5 * dn * (d0 + d1)
                if d0 > 0.0 or d1 > 0.0:
                    perimeter += math.hypot(dn, beds[m + 1] - beds[m])
            if area > 0.0:
                radius = area / perimeter
                total += strickler * area * radius ** (2.0 / 3.0) * math.sqrt(slope)
        return total

    for _ in range(80):
        mid = 0.5 * (low + high)
        if carried(mid) < discharge:
            low = mid
        else:
            high = mid
    return 0.5 * (low + high)


def outlet_level(survey):
    """Water level at the outlet for uniform flow of DISCHARGE, the channel and each floodplain
    with their own hydraulic radius."""
    offsets = [-FLOODPLAIN_HALFWIDTH + m * 0.25 for m in range(int(2 * FLOODPLAIN_HALFWIDTH / 0.25) + 1)]
    beds = [survey.level(LENGTH, n) for n in offsets]
    parts = ((-99.0, -CHANNEL_HALFWIDTH), (-CHANNEL_HALFWIDTH, CHANNEL_HALFWIDTH), (CHANNEL_HALFWIDTH, 99.0))
    flow = (DISCHARGE, STRICKLER, SLOPE)
    return uniform_flow_level(offsets, beds, parts, flow, min(beds) + 0.01, max(beds) + 5.0)


def write_control(path, title, grid, levels, flow, level, threads):
    """control of a river project: the grid sizes (nx, ny, nz), the levels of G 3 (percent of
    the depth), the inflow and outflow of the discharge through the two ends and the Strickler
    number (flow as for uniform_flow_level), the start surface at the outlet level (m), and the
    settings of README ("Settings for a fast converged answer"),
    which bench/meander_bench.py gives its own river too."""
    nx, ny, nz = grid
    discharge, strickler, _ = flow
    listed = list(range(1, nx, max(1, (nx - 1) // 20))) + [nx]
    listed = sorted(set(listed))
    with open(path, "w") as out:
        out.write("T  %s\n" % title)
        out.write("G 1 %d %d %d 1      grid: cross-sections, points per section, grid lines, sizes\n" % (nx, ny, nz))
        out.write("G 3 %s    levels in percent of depth\n" % " ".join("%.1f" % p for p in levels))
        out.write("G 7 0 1 2 %d 2 %d 0 0 %.1f 0.0 0.0 0.0    inflow through the upstream end\n" % (ny, nz, discharge))
        out.write("G 7 1 -1 2 %d 2 %d 0 0 %.1f 0.0 0.0 0.0   outflow through the downstream end\n" % (ny, nz, discharge))
        out.write("W 1 %.1f %.1f %.3f    manning-strickler number, discharge m3/s, outlet level m\n" % (strickler, discharge, level))
        out.write("W 2 %d %s    cross-sections of the start surface\n" % (len(listed), " ".join(str(i) for i in listed)))
        out.write("K 1 3000 10      iteration limit, interval of the surface update\n")
        out.write("K 2 0 1             five-number koordina: bed levels, surface from w 1\n")
        out.write("K 3 0.9 0.9 0.9 0.2 0.9 0.7    under-relaxation of u, v, w, pressure correction, k, epsilon\n")
        out.write("K 4 1 1 1 2 1 1     solver calls per equation and iteration\n")
        out.write("K 5 0 0 0 7 0 0     block correction of the pressure correction along the channel\n")
        out.write("K 10 C              column solver: each vertical column solved exactly\n")
        out.write("F 2  WM             run choice: water flow, then write results\n")
        out.write("F 24 0              turbulence model: standard k-epsilon\n")
        out.write("F 59 2              sweeps of the point solver per call\n")
        out.write("F 206 %d             threads\n" % threads)
        out.write("F 211 0.001         convergence criterion of the largest residual\n")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--size", choices=sorted(SIZES), default="ci")
    parser.add_argument("--grid", nargs=3, type=int, metavar=("X", "Y", "Z"))
    # The project is written into the working directory unless --out names another: never
    # over the example bundled beside the script by a run that forgot to say where.
    parser.add_argument("--out", default=os.getcwd())
    parser.add_argument("--threads", type=int, default=0)
    parser.add_argument("--geodata", help="read the terrain points from this file instead of surveying")
    shape = parser.add_argument_group(
        "another meander", "equal bends turning alternately left and right between equal "
        "straights; any of these replaces the bends of the bundled reach")
    shape.add_argument("--bends", type=int, help="number of bends (default %d)" % SHAPE_BENDS)
    shape.add_argument("--radius", type=float, metavar="R",
                       help="bend radius of the centreline, m (default %g, at least %g)"
                       % (SHAPE_RADIUS, MIN_RADIUS))
    shape.add_argument("--bend-angle", type=float, metavar="DEG",
                       help="angle through which each bend turns the river, degrees (default %g)"
                       % SHAPE_BEND_ANGLE)
    shape.add_argument("--length", type=float, metavar="L",
                       help="length of the reach along the centreline, m (default %.0f)" % LENGTH)
    args = parser.parse_args(argv)
    nx, ny, nz = args.grid if args.grid else SIZES[args.size]
    if min(nx, ny, nz) < 4:
        parser.error("every grid size must be at least 4")
    if any(v is not None for v in (args.bends, args.radius, args.bend_angle, args.length)):
        plan, why = meander_plan(
            SHAPE_BENDS if args.bends is None else args.bends,
            SHAPE_RADIUS if args.radius is None else args.radius,
            SHAPE_BEND_ANGLE if args.bend_angle is None else args.bend_angle,
            LENGTH if args.length is None else args.length)
        if plan is None:
            parser.error(why)
        set_centreline(plan)
    os.makedirs(args.out, exist_ok=True)
    line = Centreline()
    geodata = os.path.join(args.out, "geodata")
    if args.geodata:
        points, lines = read_geodata(args.geodata)
        source = args.geodata
    else:
        points = make_survey(line)
    write_geodata(geodata, points)
    written, writtenlines = read_geodata(geodata)
    if not args.geodata:
        lines = writtenlines
        source = geodata
    survey = SurveyInterpolation(line, written)
    if survey.unused:
        print("%s: %d terrain point(s) lie more than %.0f m from the centreline, beyond the grid, "
              "and give no level (line %d: E %.2f %.2f %.2f)"
              % (source, len(survey.unused), SURVEY_REACH, lines[survey.unused[0]],
                 *points[survey.unused[0]]))
    write_koordina(os.path.join(args.out, "koordina"), line, survey, nx, ny)
    level = outlet_level(survey)
    write_control(os.path.join(args.out, "control"), "Meandering reach with floodplains",
                  (nx, ny, nz), level_distribution(nz), (DISCHARGE, STRICKLER, SLOPE), level,
                  args.threads)
    x0, y0, _ = line.at(0.0)
    x1, y1, _ = line.at(LENGTH)
    print("meander: %d x %d x %d grid lines, %d cells, %.0f m long, sinuosity %.2f, outlet level "
          "%.3f m, %d terrain points" % (nx, ny, nz, (nx - 1) * (ny - 1) * (nz - 1), LENGTH,
                                        LENGTH / math.hypot(x1 - x0, y1 - y0), level, len(points)))


if __name__ == "__main__":
    main(sys.argv[1:])
