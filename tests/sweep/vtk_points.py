"""Opens a legacy VTK structured grid with VTK's own reader (vtkStructuredGridReader, as ParaView
does) and writes what the reader found as a plain table for the option sweep: the line
"DIMENSIONS ni nj nk", the names of the columns (X Y Z, then every point array, a vector as
NAME.0 NAME.1 NAME.2), and one line per point. A file the reader cannot take ends the script
with status 1 and the reason on standard error.

Usage: vtk_points.py FILE.vtk TABLE"""

import sys

from vtkmodules.vtkCommonCore import vtkCommand
from vtkmodules.vtkIOLegacy import vtkStructuredGridReader


def main(source, target):
    reader = vtkStructuredGridReader()
    errors = []
    reader.AddObserver(vtkCommand.ErrorEvent, lambda _o, _e: errors.append("reader error"))
    reader.SetFileName(source)
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    grid = reader.GetOutput()
    if errors or not reader.IsFileStructuredGrid() or grid.GetNumberOfPoints() == 0:
        sys.exit(f"{source}: VTK's reader finds no structured grid ({', '.join(errors)})")
    data = grid.GetPointData()
    arrays = [data.GetArray(n) for n in range(data.GetNumberOfArrays())]
    names = ["X", "Y", "Z"]
    for array in arrays:
        count = array.GetNumberOfComponents()
        names += [array.GetName()] if count == 1 else \
            [f"{array.GetName()}.{c}" for c in range(count)]
    with open(target, "w", encoding="ascii") as out:
        out.write("DIMENSIONS %d %d %d\n" % grid.GetDimensions())
        out.write(" ".join(names) + "\n")
        for point in range(grid.GetNumberOfPoints()):
            values = list(grid.GetPoint(point))
            for array in arrays:
                values += list(array.GetTuple(point))
            out.write(" ".join(repr(v) for v in values) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
