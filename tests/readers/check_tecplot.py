"""Opens the Tecplot data files with VTK's vtkTecplotReader, as ParaView does: one zone of the
written size, the variables under their names, finite values, and the program's own values at
the sampled nodes.

Two rules of this reader (VTK 9.1) shape what arrives. It replaces a "/" in a variable name by
"_". And it takes a variable whose name is a coordinate letter (X, Y, Z, or the index letters
I, J, K) followed by "_" or "-" as that coordinate of the points (tecplot2.dat's K_bed becomes
the points' z), and then leaves out the first variable of the file, unless that is a coordinate itself. A variable named just by a
coordinate letter gives the coordinate only and is not listed among the variables. Variables
that the file declares cell-centred (VARLOCATION) arrive as cell data. Tecplot itself takes no
coordinate from a name. The check expects what the reader makes of the written names."""

from readers_common import read_with, require, run

geometry = require("vtkmodules.vtkIOGeometry", "python3-vtk9")


AXES = {"X": 0, "I": 0, "Y": 1, "J": 1, "Z": 2, "K": 2}


def coordinate_axis(name):
    """The axis of the points that the reader fills from a variable of this name, or None."""
    if name[:1] in AXES and (len(name) == 1 or name[1] in "_-"):
        return AXES[name[0]]
    return None


def arrived_name(name):
    return name.replace("/", "_")


def check_file(report, name):
    expected = report.expectation(name)
    if expected is None:
        return
    reader = geometry.vtkTecplotReader()
    zones = read_with(report, name, reader)
    if zones is None:
        return
    if not report.check(zones.GetNumberOfBlocks() == 1, name,
                        f"{zones.GetNumberOfBlocks()} zones, written 1"):
        return
    zone = zones.GetBlock(0)
    dimensions = list(zone.GetDimensions())
    written = expected["dimensions"] + [1] * (3 - len(expected["dimensions"]))
    report.check(dimensions == written, name, f"zone of {dimensions} nodes, written {written}")
    report.check(zone.GetNumberOfPoints() == expected["points"], name,
                 f"{zone.GetNumberOfPoints()} nodes, written {expected['points']}")

    names = expected["names"]
    cellcentred = expected.get("cellcentred", [])
    axes = {written: coordinate_axis(written) for written in names}
    coordinates = [written for written in names if axes[written] is not None]
    lost = names[0] if coordinates and axes[names[0]] is None else None
    if lost is not None:
        print(f"NOTE {name}: the reader takes {coordinates} as coordinates of the points and "
              f"leaves out the first variable {lost!r}", flush=True)
    variables = [reader.GetDataArrayName(n) for n in range(reader.GetNumberOfDataArrays())]
    listed = [arrived_name(written) for written in names
              if written != lost and not (axes[written] is not None and len(written) == 1)]
    report.check(variables == listed, name, f"variables {variables}, written {names}")
    data = zone.GetPointData()
    values_arrived = [arrived_name(written) for written in names
                      if written != lost and axes[written] is None and written not in cellcentred]
    found = [data.GetArrayName(n) for n in range(data.GetNumberOfArrays())]
    report.check(found == values_arrived, name,
                 f"values of {found}, expected values of {values_arrived}")
    celldata = zone.GetCellData()
    cells_arrived = [arrived_name(written) for written in cellcentred]
    found_cells = [celldata.GetArrayName(n) for n in range(celldata.GetNumberOfArrays())]
    report.check(found_cells == cells_arrived, name,
                 f"cell values of {found_cells}, expected cell values of {cells_arrived}")
    for variable in found:
        report.finite_array(name, f"variable {variable!r}", data.GetArray(variable),
                            expected["points"])
    for variable in found_cells:
        report.finite_array(name, f"cell variable {variable!r}", celldata.GetArray(variable),
                            expected["cells"])

    for sample in expected["samples"]:
        if "cell" in sample:
            cell = int(sample["cell"])
            for what, value in sample["values"].items():
                where = f"{sample['where']} (cell {cell}), {what!r}"
                report.array_values(name, where, celldata.GetArray(arrived_name(what)), cell,
                                    value)
            continue
        point = int(sample["point"])
        for what, value in sample["values"].items():
            where = f"{sample['where']} (node {point}), {what!r}"
            if what == lost:
                continue
            if axes.get(what) is not None:
                report.values(name, where, zone.GetPoint(point)[axes[what]], value)
                continue
            report.array_values(name, where, data.GetArray(arrived_name(what)), point, value)


if __name__ == "__main__":
    run(check_file)
