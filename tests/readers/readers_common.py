"""What the reader checks share: the command line, the expectations that exchange_writer wrote
(expected.json), the reading through a VTK reader that must report nothing, the comparison of a
value read with the program's own within the printed precision, and the report. A check script
hands its check of one file to run(); the exit status is 1 when anything failed."""

import importlib
import json
import math
import os
import sys

# Printed precision of the files: "%lf" keeps six decimals, "%lg" and "%le" six significant
# digits; the legacy VTK files declare their data as float, which the readers hold in single
# precision (seven digits).
ABSOLUTE = 6.0e-7
RELATIVE = 6.0e-6


def near(read, expected):
    return math.isfinite(read) and abs(read - expected) <= ABSOLUTE + RELATIVE * abs(expected)


class Report:
    def __init__(self, directory):
        self.directory = directory
        self.failures = []
        self.passed = 0
        with open(os.path.join(directory, "expected.json"), encoding="utf-8") as handle:
            self.expected = json.load(handle)

    def path(self, name):
        return os.path.join(self.directory, name)

    def expectation(self, name):
        if name not in self.expected:
            self.fail(name, "exchange_writer wrote no expectation for it")
            return None
        return self.expected[name]

    def check(self, condition, name, message):
        if condition:
            self.passed += 1
        else:
            self.fail(name, message)
        return condition

    def fail(self, name, message):
        self.failures.append(f"{name}: {message}")
        print(f"FAILED {name}: {message}", flush=True)

    def values(self, name, what, read, expected):
        """Compares a number or a vector read from a file with the program's own."""
        read = list(read) if isinstance(read, (list, tuple)) else [read]
        expected = list(expected) if isinstance(expected, list) else [expected]
        good = len(read) == len(expected) and all(
            near(r, e) for r, e in zip(read, expected))
        return self.check(good, name, f"{what}: read {read}, the program holds {expected}")

    def array_values(self, name, where, array, index, expected):
        """Compares tuple index of a VTK data array (None: the file has no such array) with the
        program's own values."""
        if self.check(array is not None, name, f"{where}: no such array"):
            self.values(name, where, array.GetTuple(index), expected)

    def finite_array(self, name, what, array, count):
        """A VTK data array read in full: count tuples, every value finite."""
        numpy = require("numpy", "python3-numpy")
        numpy_support = require("vtkmodules.util.numpy_support", "python3-vtk9")
        values = numpy_support.vtk_to_numpy(array)
        return self.check(len(values) == count and bool(numpy.isfinite(values).all()), name,
                          f"{what}: {len(values)} values, or values not finite")

    def finish(self):
        print(f"{self.passed} passed, {len(self.failures)} failed", flush=True)
        sys.exit(1 if self.failures else 0)


def require(module, package):
    """Imports a reader's module; its absence is a failure, since the test command installs it."""
    try:
        return importlib.import_module(module)
    except ImportError as error:
        print(f"FAILED: cannot import {module} ({error}); the Debian package {package} "
              "provides it: run scripts/deps.sh", flush=True)
        sys.exit(1)


def run(check_file):
    """The command line of a check script, DIRECTORY FILE...: check_file(report, name) for each
    file, then the report and the exit status."""
    if len(sys.argv) < 3:
        print(f"usage: {os.path.basename(sys.argv[0])} DIRECTORY FILE...", file=sys.stderr)
        sys.exit(2)
    report = Report(sys.argv[1])
    for name in sys.argv[2:]:
        check_file(report, name)
    report.finish()


class ErrorCatcher:
    """Collects the error and warning events of a VTK algorithm: a reader that reports one has
    not read the file as written."""

    def __init__(self, algorithm):
        self.messages = []
        for event in ("ErrorEvent", "WarningEvent"):
            algorithm.AddObserver(event, self.caught)

    def caught(self, caller, event, calldata=None):
        self.messages.append(f"{event} from {caller.GetClassName()}")


def read_with(report, name, reader, configure=None):
    """Reads the file with a VTK reader, set up further by configure(reader) when given: the
    reader's output, or None (a failure) when it reported an error or a warning or gave
    nothing."""
    errors = ErrorCatcher(reader)
    reader.SetFileName(report.path(name))
    if configure is not None:
        configure(reader)
    reader.Update()
    output = reader.GetOutput()
    if not report.check(not errors.messages and output is not None, name,
                        f"the reader reported {errors.messages}"):
        return None
    return output
