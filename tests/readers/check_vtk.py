"""Opens the legacy VTK files with VTK's vtkStructuredGridReader, as ParaView does: the reader
reports no error, the grid has the points and cells of the written grid, every array arrives
under its name with finite values, the values at the sampled nodes are the program's own, and
the points of a grid in survey coordinates keep their spacing to the printed precision."""

from readers_common import read_with, require, run

legacy = require("vtkmodules.vtkIOLegacy", "python3-vtk9")


def read_all_arrays(reader):
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()


def check_file(report, name):
    expected = report.expectation(name)
    if expected is None:
        return
    reader = legacy.vtkStructuredGridReader()
    grid = read_with(report, name, reader, read_all_arrays)
    if grid is None:
        return
    report.check(reader.IsFileStructuredGrid(), name, "not read as a structured grid")
    report.check(list(grid.GetDimensions()) == expected["dimensions"], name,
                 f"dimensions {grid.GetDimensions()}, written {expected['dimensions']}")
    report.check(grid.GetNumberOfPoints() == expected["points"], name,
                 f"{grid.GetNumberOfPoints()} points, written {expected['points']}")
    report.check(grid.GetNumberOfCells() == expected["cells"], name,
                 f"{grid.GetNumberOfCells()} cells, written {expected['cells']}")

    data = grid.GetPointData()
    found = [data.GetArrayName(n) for n in range(data.GetNumberOfArrays())]
    # A data name is one word: a name written with a blank at its end arrives without it.
    names = [written.rstrip() for written in expected["names"]]
    report.check(sorted(found) == sorted(names), name,
                 f"arrays {sorted(found)}, written {sorted(names)}")
    for array_name in found:
        report.finite_array(name, f"array {array_name}", data.GetArray(array_name),
                            expected["points"])

    # Differences of node coordinates to the printed precision (six decimals: each coordinate
    # within 5e-7 m, a difference within 1e-6 m), also far from the origin.
    for spacing in expected.get("spacings", []):
        first = grid.GetPoint(int(spacing["first"]))
        second = grid.GetPoint(int(spacing["second"]))
        read = [b - a for a, b in zip(first, second)]
        good = all(abs(r - d) <= 1.1e-6 for r, d in zip(read, spacing["difference"]))
        report.check(good, name, f"{spacing['where']}: the points read lie {read} apart, "
                                 f"the program's {spacing['difference']}")

    for sample in expected["samples"]:
        point = int(sample["point"])
        for what, value in sample["values"].items():
            where = f"{sample['where']} (point {point}), {what}"
            if what == "coordinates":
                report.values(name, where, grid.GetPoint(point), value)
                continue
            report.array_values(name, where, data.GetArray(what.rstrip()), point, value)


if __name__ == "__main__":
    run(check_file)
