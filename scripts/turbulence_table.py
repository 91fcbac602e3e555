#!/usr/bin/env python3
"""The figures of the turbulence models on a river (docs/settings.md, "Turbulence models on a
river"), read from the files each run wrote, never from its log:

- iterations: the count at the head of `result`, and whether the run converged (every one of
  the six residuals written beside it at F 211 or below, before the iteration limit of K 1);
- the inflow level: the mean water level of koosurf over the grid points of the first
  cross-section, and its difference from that of the reference run (k-epsilon);
- the superelevation of the sharpest bend: the level at the outer bank top less that at the
  inner one, against U^2 B / (g R), U the channel's discharge (the mass fluxes f1 of `result`
  between the bank tops) over its flow area, B the channel's width, R the bend's radius on the
  middle grid line, both as means over the apex cross-sections (those whose curvature is within
  a fifth of the largest) -- the measure of tests/support/superelevation.cpp;
- the largest departure of any cross-section's discharge from that of the first.

  turbulence_table.py prepare PROJECT OUT MODEL [K3 ...]   copy PROJECT to OUT with F 24 MODEL
                                                           (and K 3 K3..., F 206 from NORUK_THREADS)
  turbulence_table.py check REFERENCE RUN [RUN ...]        print a row for every run directory
                                                           (a diverged one: its failed_result)
"""

import math
import os
import shutil
import sys

GRAVITY = 9.81  # m/s2
DENSITY = 1000.0  # kg/m3
CHANNEL_WIDTH = 30.0  # m, bank top to bank top of make_meander.py's channel


def read_control(directory):
    control = {"K 1": 3000, "F 211": 0.001}
    with open(os.path.join(directory, "control"), encoding="ascii") as handle:
        for line in handle:
            words = line.split()
            if len(words) >= 3 and words[0] == "K" and words[1] == "1":
                control["K 1"] = int(words[2])
            if len(words) >= 3 and words[0] == "F" and words[1] == "211":
                control["F 211"] = float(words[2])
            if len(words) >= 3 and words[0] == "F" and words[1] == "24":
                control["F 24"] = int(words[2])
            if len(words) >= 8 and words[0] == "K" and words[1] == "3":
                control["K 3"] = " ".join(words[2:8])
    return control


def read_result(path):
    """Head (iteration, residuals), sizes and the ten values of every node (i, j, k)."""
    head = {"iteration": None, "residuals": []}
    sizes = None
    nodes = {}
    with open(path, encoding="ascii") as handle:
        for line in handle:
            if line.startswith("Results from NORUK - flow, iter ="):
                head["iteration"] = int(line.split("=")[1].split()[0])
            elif line.startswith("Residuals:"):
                head["residuals"] = [float(w) for w in line.split()[1:7]]
            elif line.startswith("C "):
                sizes = tuple(int(w) for w in line.split()[1:4])
            elif line.startswith("G "):
                words = line.split()
                nodes[(int(words[1]), int(words[2]), int(words[3]))] = [
                    float(w) for w in words[4:14]
                ]
    return head, sizes, nodes


def read_koosurf(path):
    """x, y, bed and water level of every grid point (i, j)."""
    grid = {}
    with open(path, encoding="ascii") as handle:
        for line in handle:
            words = line.split()
            if len(words) == 6:
                try:
                    grid[(int(words[0]), int(words[1]))] = [float(w) for w in words[2:]]
                except ValueError:
                    continue
    return grid


F1 = 6  # column of the mass flux through the face of grid line i


def section_discharge(nodes, sizes, i):
    _, ynumber, znumber = sizes
    total = 0.0
    for j in range(2, ynumber + 1):
        for k in range(2, znumber + 1):
            total += nodes.get((i, j, k), [0.0] * 10)[F1]
    return total / DENSITY


def sharpest_bend(grid, xnumber, ynumber):
    middle = (ynumber + 1) // 2
    curvature = [0.0] * (xnumber + 1)
    for i in range(2, xnumber):
        a, b, c = grid[(i - 1, middle)], grid[(i, middle)], grid[(i + 1, middle)]
        cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
        ab = math.hypot(b[0] - a[0], b[1] - a[1])
        bc = math.hypot(c[0] - b[0], c[1] - b[1])
        ca = math.hypot(a[0] - c[0], a[1] - c[1])
        curvature[i] = 2.0 * cross / (ab * bc * ca)
    apex = max(range(2, xnumber), key=lambda i: abs(curvature[i]))
    side = 1 if curvature[apex] > 0.0 else -1
    bound = 0.8 * abs(curvature[apex])
    sections = []
    i = apex
    while i >= 2 and curvature[i] * side >= bound:
        sections.append(i)
        i -= 1
    i = apex + 1
    while i < xnumber and curvature[i] * side >= bound:
        sections.append(i)
        i += 1
    radius = len(sections) / sum(abs(curvature[i]) for i in sections)
    return sections, radius, side


def point_at(grid, i, ynumber, offset):
    middle = (ynumber + 1) // 2
    m = grid[(i, middle)]
    best, bestgap = middle, 1e30
    for j in range(1, ynumber + 1):
        p = grid[(i, j)]
        distance = math.hypot(p[0] - m[0], p[1] - m[1]) * (-1.0 if j < middle else 1.0)
        if abs(distance - offset) < bestgap:
            best, bestgap = j, abs(distance - offset)
    return best


def superelevation(grid, nodes, sizes):
    """Measured and U^2 B / (g R) superelevation of the sharpest bend (m), and R (m)."""
    xnumber, ynumber, znumber = sizes
    sections, radius, side = sharpest_bend(grid, xnumber, ynumber)
    measured = predicted = 0.0
    for i in sections:
        right = point_at(grid, i, ynumber, -0.5 * CHANNEL_WIDTH)
        left = point_at(grid, i, ynumber, 0.5 * CHANNEL_WIDTH)
        inner = grid[(i, left if side > 0 else right)][3]
        outer = grid[(i, right if side > 0 else left)][3]
        flux = area = 0.0
        for j in range(right + 1, left + 1):
            a, b = grid[(i, j - 1)], grid[(i, j)]
            area += math.hypot(b[0] - a[0], b[1] - a[1]) * 0.5 * (a[3] - a[2] + b[3] - b[2])
            for k in range(2, znumber + 1):
                flux += nodes.get((i, j, k), [0.0] * 10)[F1]
        speed = flux / DENSITY / area
        measured += outer - inner
        predicted += speed * speed * CHANNEL_WIDTH / (GRAVITY * radius)
    return measured / len(sections), predicted / len(sections), radius


def inflow_level(grid):
    levels = [p[3] for (i, _), p in grid.items() if i == 1]
    return sum(levels) / len(levels)


def figures(directory):
    control = read_control(directory)
    head, sizes, nodes = read_result(os.path.join(directory, "result"))
    grid = read_koosurf(os.path.join(directory, "koosurf"))
    residuals = head["residuals"]
    converged = (
        head["iteration"] is not None
        and head["iteration"] < control["K 1"]
        and len(residuals) == 6
        and max(residuals) <= control["F 211"]
    )
    inflow = section_discharge(nodes, sizes, 2)
    worst = max(
        abs(section_discharge(nodes, sizes, i) / inflow - 1.0) for i in range(2, sizes[0] + 1)
    )
    measured, predicted, radius = superelevation(grid, nodes, sizes)
    return {
        "model": control.get("F 24", 0),
        "K 3": control.get("K 3", ""),
        "iteration": head["iteration"],
        "converged": converged,
        "residual": max(residuals) if residuals else float("nan"),
        "inflow level": inflow_level(grid),
        "discharge": inflow,
        "worst discharge": worst,
        "measured": measured,
        "predicted": predicted,
        "radius": radius,
    }


def check(reference, runs):
    base = figures(reference)
    print(
        "run | F 24 | K 3 | iterations | converged | largest residual | inflow level m | "
        "against reference cm | superelevation cm | U^2 B/(g R) cm | R m | Q m3/s | "
        "worst section"
    )
    for run in runs:
        if not os.path.exists(os.path.join(run, "koosurf")):
            # A diverged run keeps no good surface: its state stands in failed_result.
            head, _, _ = read_result(os.path.join(run, "failed_result"))
            print(
                "%s | %d | %s | diverged at %s | NO | %.4g"
                % (
                    run,
                    read_control(run).get("F 24", 0),
                    read_control(run).get("K 3", ""),
                    head["iteration"],
                    max(head["residuals"]),
                )
            )
            continue
        f = figures(run)
        print(
            "%s | %d | %s | %s | %s | %.4g | %.3f | %+.1f | %.2f | %.2f | %.1f | %.2f | %.1e"
            % (
                run,
                f["model"],
                f["K 3"],
                f["iteration"],
                "yes" if f["converged"] else "NO",
                f["residual"],
                f["inflow level"],
                100.0 * (f["inflow level"] - base["inflow level"]),
                100.0 * f["measured"],
                100.0 * f["predicted"],
                f["radius"],
                f["discharge"],
                f["worst discharge"],
            )
        )


def prepare(project, out, model, relaxation):
    shutil.copytree(project, out)
    changes = {("F", "24"): "F 24 %d" % model}
    if relaxation:
        changes[("K", "3")] = "K 3 " + " ".join(relaxation)
    threads = os.environ.get("NORUK_THREADS")
    if threads:
        changes[("F", "206")] = "F 206 " + threads
    path = os.path.join(out, "control")
    with open(path, encoding="ascii") as handle:
        lines = handle.read().splitlines()
    kept = [line for line in lines if tuple(line.split()[:2]) not in changes]
    kept.extend(changes.values())
    with open(path, "w", encoding="ascii") as handle:
        handle.write("\n".join(kept) + "\n")


def main(argv):
    if len(argv) >= 5 and argv[1] == "prepare":
        prepare(argv[2], argv[3], int(argv[4]), argv[5:])
        return 0
    if len(argv) >= 4 and argv[1] == "check":
        check(argv[2], argv[3:])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
