"""Builds the mesh of blockMeshDict with OpenFOAM's blockMesh in a case of its own (with the
minimal controlDict, fvSchemes and fvSolution) and checks it with checkMesh: both end without a
fatal error, checkMesh reports "Mesh OK." and the mesh has one cell per interior column and
layer."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from readers_common import run

HEADER = """FoamFile
{{
    version     2.0;
    format      ascii;
    class       dictionary;
    object      {0};
}}
"""

CASE_FILES = {
    "controlDict": """application     blockMesh;
startFrom       startTime;
startTime       0;
stopAt          endTime;
endTime         1;
deltaT          1;
writeControl    timeStep;
writeInterval   1;
""",
    "fvSchemes": """ddtSchemes { default steadyState; }
gradSchemes { default Gauss linear; }
divSchemes { default none; }
laplacianSchemes { default Gauss linear corrected; }
interpolationSchemes { default linear; }
snGradSchemes { default corrected; }
""",
    "fvSolution": """solvers { }
""",
}


def tool_command(tool):
    """An OpenFOAM tool of the Debian package, which finds its configuration through
    WM_PROJECT_DIR (the package's etc/bashrc sets it; the test sets it alone)."""
    path = shutil.which(tool)
    project = os.environ.get("WM_PROJECT_DIR", "/usr/share/openfoam")
    if path is None or not os.path.isfile(os.path.join(project, "etc", "controlDict")):
        print(f"FAILED: OpenFOAM's {tool} or its project directory {project} is missing; the "
              "Debian package openfoam provides them: run scripts/deps.sh", flush=True)
        sys.exit(1)
    return [path], dict(os.environ, WM_PROJECT_DIR=project)


def run_tool(report, name, tool, case):
    command, environment = tool_command(tool)
    result = subprocess.run(command + ["-case", case], capture_output=True, text=True,
                            env=environment, timeout=240, check=False)
    output = result.stdout + result.stderr
    with open(os.path.join(case, f"log.{tool}"), "w", encoding="utf-8") as log:
        log.write(output)
    good = result.returncode == 0 and "FOAM FATAL" not in output
    if not report.check(good, name, f"{tool} failed (exit {result.returncode}):\n{output}"):
        return None
    return output


def check_file(report, name):
    expected = report.expectation(name)
    if expected is None:
        return
    case = tempfile.mkdtemp(prefix="blockmesh.", dir=report.directory)
    system = os.path.join(case, "system")
    os.makedirs(system)
    for dictionary, body in CASE_FILES.items():
        with open(os.path.join(system, dictionary), "w", encoding="utf-8") as out:
            out.write(HEADER.format(dictionary) + body)
    shutil.copyfile(report.path(name), os.path.join(system, "blockMeshDict"))

    if run_tool(report, name, "blockMesh", case) is None:
        return
    output = run_tool(report, name, "checkMesh", case)
    if output is None:
        return
    report.check("Mesh OK." in output, name, f"checkMesh did not report Mesh OK:\n{output}")
    for quantity in ("cells", "points"):
        match = re.search(rf"^\s*{quantity}:\s+(\d+)\s*$", output, re.MULTILINE)
        count = int(match.group(1)) if match else None
        report.check(count == expected[quantity], name,
                     f"checkMesh counts {count} {quantity}, the grid has {expected[quantity]}")
    shutil.rmtree(case)


if __name__ == "__main__":
    run(check_file)
