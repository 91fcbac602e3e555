"""Opens the legacy VTK files with VTK's vtkStructuredGridReader, as ParaView does: the reader
reports no error, the grid has the points and cells of the written grid, every array arrives
under its name with finite values, and the values at the sampled nodes are the program's own."""

import sys

from readers_common import ErrorCatcher, Report, arguments, require

require("numpy", "python3-numpy")
legacy = require("vtkmodules.vtkIOLegacy", "python3-vtk9")
numpy_support = require("vtkmodules.util.numpy_support", "python3-vtk9")
import numpy  # noqa: E402  (present: required above)


def check_file(report, name):
    expected = report.expectation(name)
    if expected is None:
        return
    reader = legacy.vtkStructuredGridReader()
    errors = ErrorCatcher(reader)
    reader.SetFileName(report.path(name))
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    grid = reader.GetOutput()
    if not report.check(not errors.messages and grid is not None, name,
                        f"the reader reported {errors.messages}"):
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
        values = numpy_support.vtk_to_numpy(data.GetArray(array_name))
        report.check(len(values) == expected["points"] and bool(numpy.isfinite(values).all()),
                     name, f"array {array_name}: {len(values)} values, or values not finite")

    for sample in expected["samples"]:
        point = int(sample["point"])
        for what, value in sample["values"].items():
            where = f"{sample['where']} (point {point}), {what}"
            if what == "coordinates":
                report.values(name, where, grid.GetPoint(point), value)
                continue
            array = data.GetArray(what.rstrip())
            if report.check(array is not None, name, f"{where}: no such array"):
                report.values(name, where, array.GetTuple(point), value)


def main():
    directory, files = arguments()
    report = Report(directory)
    for name in files:
        check_file(report, name)
    report.finish()


if __name__ == "__main__":
    sys.exit(main())
