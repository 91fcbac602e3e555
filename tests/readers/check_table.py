"""Opens the bare Tecplot table `tecplot` (nine numbers a line, no title, variable or zone line)
with VTK's delimited-text reader, as ParaView's reader of text tables does: one row per interior
cell, nine columns, finite values, and the program's own values in the sampled rows."""

from readers_common import read_with, require, run

require("numpy", "python3-numpy")
infovis = require("vtkmodules.vtkIOInfovis", "python3-vtk9")
numpy_support = require("vtkmodules.util.numpy_support", "python3-vtk9")
import numpy  # noqa: E402  (present: required above)


def blank_separated_numbers(reader):
    """Numbers parted by runs of blanks, no header line."""
    reader.SetFieldDelimiterCharacters(" ")
    reader.MergeConsecutiveDelimitersOn()
    reader.SetHaveHeaders(False)
    reader.DetectNumericColumnsOn()
    reader.ForceDoubleOn()


def check_file(report, name):
    expected = report.expectation(name)
    if expected is None:
        return
    table = read_with(report, name, infovis.vtkDelimitedTextReader(), blank_separated_numbers)
    if table is None:
        return
    columns = expected["dimensions"][0]
    report.check(table.GetNumberOfRows() == expected["points"], name,
                 f"{table.GetNumberOfRows()} rows, written {expected['points']}")
    if not report.check(table.GetNumberOfColumns() == columns, name,
                        f"{table.GetNumberOfColumns()} columns, written {columns}"):
        return
    values = numpy.column_stack(
        [numpy_support.vtk_to_numpy(table.GetColumn(c)) for c in range(columns)])
    report.check(bool(numpy.isfinite(values).all()), name, "values not finite")
    for sample in expected["samples"]:
        row = int(sample["point"])
        report.values(name, f"{sample['where']} (row {row})", list(values[row]),
                      sample["values"]["row"])


if __name__ == "__main__":
    run(check_file)
