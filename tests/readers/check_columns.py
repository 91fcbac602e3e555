"""The column values of the exchange files stand where the file puts them: a node of the point
zones lies in the middle of column (i, j), between the four grid lines i-1..i, j-1..j, so the
bed level, the water level and the depth that the file writes there are the column's own, the
mean over its four corner lines of the grid that the run wrote to koosurf (its bed and water
surface), and the file's own points of the bed and surface layers lie on that bed and surface.
The Froude number written beside them is the column's depth-averaged speed (letter D) over
sqrt(g h) of the column's depth: the channel's layers are uneven (G 3), so a plain mean of the
cells' speeds would be several per cent off it.

noruk-batch runs a channel with sloping banks in each output mode (tecplot3.dat of F 48 8,
ParaView3.vtk of F 48 10, ParaView2.vtk of F 48 11) with the letters z, v, y, D and F of G 24; the
VTK files are opened by VTK's legacy reader, the Tecplot file is read as the text it is.

check_columns.py NORUK_BATCH EXAMPLES WORKDIR"""

import math
import os
import shutil
import subprocess
import sys

from readers_common import require

legacy = require("vtkmodules.vtkIOLegacy", "python3-vtk9")

# The %g of the output letters and the float data of the VTK files keep six digits; the grid
# levels here are below 2 m, so 1e-5 m is a few units of the last digit. A value taken at a
# corner instead of the middle is off by the bank slope over half a cell: 0.05 m and more.
TOLERANCE = 1.0e-5

X, Y, Z = 21, 7, 6
LETTERS = "G 24 5 z 1 0 v 1 0 y 1 0 D 1 0 F 1 0"
GRAVITY = 9.81
# The speed and the Froude number are printed to six digits.
RELATIVE = 1.0e-4


def bank_koordina():
    """The example channel, 20 m long and 3 m wide, with a bed falling 1 mm per metre along
    the flow and banks that rise 0.4 m over the outer metre on each side."""
    lines = []
    for i in range(1, X + 1):
        x = float(i - 1)
        for j in range(1, Y + 1):
            y = 0.5 * (j - 1)
            bank = max(0.0, abs(y - 1.5) - 0.5) * 0.4
            lines.append(f"{i} {j} {x:.6f} {y:.6f} {0.02 - 0.001 * x + bank:.6f}")
    return "\n".join(lines) + "\n"


def control_for(example_control, mode):
    """The example's control file with the output mode, the letters and two threads."""
    replaced = {"F 2": "F 2  WM", "F 48": f"F 48 {mode}", "G 24": LETTERS, "F 206": "F 206 2"}
    kept = []
    for line in example_control.splitlines():
        words = line.split()
        key = " ".join(words[:2]) if len(words) >= 2 else ""
        if key in replaced:
            continue
        kept.append(line)
    kept.extend(replaced.values())
    return "\n".join(kept) + "\n"


def read_koosurf(path):
    grid = {}
    with open(path, encoding="ascii") as handle:
        for line in handle:
            words = line.split()
            if len(words) == 6:
                i, j = int(words[0]), int(words[1])
                grid[(i, j)] = [float(w) for w in words[2:]]
    return grid


def column(grid, i, j):
    """x, y, bed and surface of the middle of column (i, j): the mean over its corners."""
    corners = [grid[(i, j)], grid[(i - 1, j)], grid[(i - 1, j - 1)], grid[(i, j - 1)]]
    return [sum(c[n] for c in corners) / 4.0 for n in range(4)]


def run_mode(batch, examples, work, mode):
    directory = os.path.join(work, f"mode{mode}")
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    with open(os.path.join(examples, "channel", "control"), encoding="ascii") as handle:
        control = control_for(handle.read(), mode)
    with open(os.path.join(directory, "control"), "w", encoding="ascii") as handle:
        handle.write(control)
    with open(os.path.join(directory, "koordina"), "w", encoding="ascii") as handle:
        handle.write(bank_koordina())
    done = subprocess.run([batch], cwd=directory, capture_output=True, text=True, timeout=240,
                          check=False)
    return directory, done


class Checks:
    def __init__(self):
        self.failures = []
        self.passed = 0

    def near(self, what, read, expected):
        if math.isfinite(read) and abs(read - expected) <= TOLERANCE:
            self.passed += 1
            return True
        self.failures.append(f"{what}: the file holds {read}, the column {expected}")
        return False

    def relative(self, what, read, expected):
        if math.isfinite(read) and abs(read - expected) <= RELATIVE * abs(expected) + 1.0e-9:
            self.passed += 1
            return True
        self.failures.append(f"{what}: the file holds {read}, the column {expected}")
        return False


def check_columns(checks, name, grid, layers, value_at, point_at):
    """value_at(letter name, i, j, layer) and point_at(i, j, layer) read the file."""
    for i in range(2, X + 1):
        for j in range(2, Y + 1):
            x, y, bed, surface = column(grid, i, j)
            for layer in range(layers):
                where = f"{name} column ({i}, {j}) layer {layer + 1}"
                checks.near(f"{where} bed level", value_at("bed", i, j, layer), bed)
                checks.near(f"{where} water level", value_at("level", i, j, layer), surface)
                checks.near(f"{where} depth", value_at("depth", i, j, layer), surface - bed)
                speed = value_at("speed", i, j, layer)
                if speed <= 0.0:
                    checks.failures.append(f"{where}: no depth-averaged speed ({speed})")
                checks.relative(f"{where} Froude number", value_at("froude", i, j, layer),
                                speed / math.sqrt(GRAVITY * (surface - bed)))
                px, py, pz = point_at(i, j, layer)
                checks.near(f"{where} point x", px, x)
                checks.near(f"{where} point y", py, y)
                if layer == 0:
                    checks.near(f"{where} point on the bed", pz, bed)
                if layer == layers - 1:
                    checks.near(f"{where} point on the surface", pz, surface)


def node(i, j, layer):
    return (i - 1) + (X + 1) * ((j - 1) + (Y + 1) * layer)


def check_vtk(checks, directory, name, layers, grid):
    reader = legacy.vtkStructuredGridReader()
    reader.SetFileName(os.path.join(directory, name))
    reader.ReadAllScalarsOn()
    reader.Update()
    data = reader.GetOutput()
    if list(data.GetDimensions()) != [X + 1, Y + 1, layers]:
        checks.failures.append(f"{name}: dimensions {data.GetDimensions()}")
        return
    arrays = {"bed": "Bed_level", "level": "Water_level", "depth": "Depth",
              "speed": "Depth-averaged_velocity", "froude": "Froude_number"}
    points = data.GetPointData()
    for array in arrays.values():
        if points.GetArray(array) is None:
            checks.failures.append(f"{name}: no array {array}")
            return

    def value_at(what, i, j, layer):
        return points.GetArray(arrays[what]).GetValue(node(i, j, layer))

    def point_at(i, j, layer):
        return data.GetPoint(node(i, j, layer))

    check_columns(checks, name, grid, layers, value_at, point_at)


def check_tecplot(checks, directory, name, grid):
    with open(os.path.join(directory, name), encoding="ascii") as handle:
        lines = handle.read().splitlines()
    names = [n.strip().strip('"').strip() for n in lines[1].split("=", 1)[1].split(",")]
    rows = [[float(w) for w in line.split()] for line in lines[3:] if line.strip()]
    if len(rows) != (X + 1) * (Y + 1) * (Z + 1):
        checks.failures.append(f"{name}: {len(rows)} nodes")
        return
    columns = {"bed": names.index("Bed level"), "level": names.index("Water level"),
               "depth": names.index("Depth"), "speed": names.index("Depth-averaged velocity"),
               "froude": names.index("Froude number")}

    def value_at(what, i, j, layer):
        return rows[node(i, j, layer)][columns[what]]

    def point_at(i, j, layer):
        return rows[node(i, j, layer)][0:3]

    check_columns(checks, name, grid, Z + 1, value_at, point_at)


def main():
    batch, examples, work = sys.argv[1:4]
    checks = Checks()
    for mode, name, layers in ((8, "tecplot3.dat", Z + 1), (10, "ParaView3.vtk", Z + 1),
                               (11, "ParaView2.vtk", 2)):
        directory, done = run_mode(batch, examples, work, mode)
        if not os.path.exists(os.path.join(directory, name)) or not os.path.exists(
                os.path.join(directory, "koosurf")):
            checks.failures.append(f"F 48 {mode}: no {name} or koosurf (status "
                                   f"{done.returncode}): {done.stderr.strip()}")
            continue
        grid = read_koosurf(os.path.join(directory, "koosurf"))
        if mode == 8:
            check_tecplot(checks, directory, name, grid)
        else:
            check_vtk(checks, directory, name, layers, grid)
    for failure in checks.failures[:40]:
        print(f"FAILED {failure}")
    print(f"{checks.passed} passed, {len(checks.failures)} failed")
    return 1 if checks.failures or checks.passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
