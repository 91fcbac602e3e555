#!/usr/bin/env python3
"""Time to a converged answer on a real river: the reach of examples/meander at about 1e5 and
1e6 cells (401 x 26 x 11 and 1001 x 51 x 21 grid lines), run by noruk-batch with the settings
of the example (README, "Settings for a fast converged answer"), serially (F 206 0) and on all
cores (F 206 = the cores).

For each size and thread count it reports the outer iterations made, whether the run converged
to F 211 (and the surface updates that it made on the way), the wall time, the seconds per
iteration, the peak memory of the process, and the largest residual at every hundredth
iteration from boogie, so that a run that cannot finish within the iteration limit still shows
how fast its residual falls. Not a test: it asserts nothing.

Usage: bench/meander_bench.py [--batch PATH] [--sizes 100k,1m] [--threads 0,8]
                              [--limit N] [--work DIR]
--limit caps the outer iterations (K 1) of every run; the 1M reach takes several thousand
iterations of a second or more each, so a first look uses a few hundred.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
GENERATOR = os.path.join(SOURCE, "examples", "meander", "make_meander.py")


def set_line(control, key, line):
    """Replaces the line of the data set key (e.g. 'F 206') in the control text, or adds it."""
    out = []
    done = False
    for text in control.splitlines():
        if text.startswith(key + " ") and not done:
            out.append(line)
            done = True
        elif not text.startswith(key + " "):
            out.append(text)
    if not done:
        out.append(line)
    return "\n".join(out) + "\n"


def run(batch, directory):
    """Runs noruk-batch in the directory: exit status, wall seconds and peak memory (MiB)."""
    with open(os.path.join(directory, "stdout.txt"), "w") as out, \
            open(os.path.join(directory, "stderr.txt"), "w") as err:
        start = time.monotonic()
        process = subprocess.Popen([batch], cwd=directory, stdout=out, stderr=err,
                                   env=dict(os.environ, OMP_WAIT_POLICY="passive"))
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
    return os.waitstatus_to_exitcode(status), wall, usage.ru_maxrss / 1024.0


def read_log(directory):
    """Residual history (iteration, largest residual) and the surface updates from boogie.

    The surface update writes its lines ("Inflow ratio change for outflow", the discharges and
    "Convergence") only in the outer iterations whose residual line goes to boogie as well: the
    first ten, every tenth below 100 and every F 53 (first value)-th. Nothing else is written for
    each update, so the count holds only while F 53's first value divides the interval of the
    surface update (K 1, second value); surface_updates_counted says whether it does.
    """
    history = []
    updates = 0
    converged = False
    with open(os.path.join(directory, "boogie"), errors="replace") as log:
        for text in log:
            m = re.match(r"Iter: (\d+), Resid: (.*)", text)
            if m:
                values = [float(v) for v in m.group(2).split()]
                history.append((int(m.group(1)), max(values)))
            elif text.startswith("Inflow ratio change for outflow"):
                updates += 1
            elif text.startswith("Solution converged"):
                converged = True
    return history, updates, converged


def surface_updates_counted(control):
    """True when every surface update of the control text writes its lines to boogie."""
    interval = re.search(r"^K 1 +\d+ +(\d+)", control, re.M)
    printed = re.search(r"^F 53 +(\d+)", control, re.M)
    every = int(printed.group(1)) if printed else 100  # the default of F 53
    return interval is not None and every > 0 and int(interval.group(1)) % every == 0


def result_iteration(directory):
    try:
        with open(os.path.join(directory, "result")) as result:
            m = re.search(r"iter = (\d+)", result.readline())
            return int(m.group(1)) if m else 0
    except OSError:
        return 0


def counted(updates):
    return "not counted" if updates < 0 else "%d" % updates


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--batch", default=os.path.join(SOURCE, "build", "release", "apps", "noruk-batch"))
    parser.add_argument("--sizes", default="100k,1m")
    parser.add_argument("--threads", default="0,%d" % os.cpu_count())
    parser.add_argument("--limit", type=int, default=0, help="K 1 iteration limit (0: the example's)")
    parser.add_argument("--work", default=os.path.join(os.getcwd(), "meander_bench"))
    args = parser.parse_args(argv)
    if not os.access(args.batch, os.X_OK):
        parser.error("no noruk-batch at %s (--batch)" % args.batch)

    rows = []
    for size in args.sizes.split(","):
        grid = os.path.join(args.work, size, "grid")
        if not os.path.exists(os.path.join(grid, "koordina")):
            subprocess.check_call([sys.executable, GENERATOR, "--size", size, "--out", grid])
        for threads in (int(t) for t in args.threads.split(",")):
            directory = os.path.join(args.work, size, "threads%d" % threads)
            shutil.rmtree(directory, ignore_errors=True)
            os.makedirs(directory)
            for name in ("koordina", "geodata"):
                shutil.copy(os.path.join(grid, name), directory)
            with open(os.path.join(grid, "control")) as source:
                control = source.read()
            control = set_line(control, "F 206", "F 206 %d" % threads)
            if args.limit > 0:
                interval = re.search(r"^K 1 \d+ (\d+)", control, re.M).group(1)
                control = set_line(control, "K 1", "K 1 %d %s" % (args.limit, interval))
            with open(os.path.join(directory, "control"), "w") as out:
                out.write(control)
            status, wall, memory = run(args.batch, directory)
            history, updates, converged = read_log(directory)
            if not surface_updates_counted(control):
                updates = -1  # not counted: see read_log
            iterations = result_iteration(directory) - 1 if status == 0 else (history[-1][0] if history else 0)
            rows.append((size, threads, iterations, converged, updates, wall, memory, status))
            print("%s F 206 %d: exit %d, %d iterations, %s, %s surface updates, %.0f s, "
                  "%.3f s per iteration, peak %.0f MiB"
                  % (size, threads, status, iterations, "converged" if converged else "not converged",
                     counted(updates), wall, wall / max(iterations, 1), memory), flush=True)
            hundreds = [(i, r) for i, r in history if i % 100 == 0 or i <= 10]
            print("  largest residual: " + ", ".join("%d: %.2e" % h for h in hundreds), flush=True)

    print("\n| size | F 206 | iterations | converged | surface updates | s | s/iteration | peak MiB |")
    print("|---|---|---|---|---|---|---|---|")
    for size, threads, iterations, converged, updates, wall, memory, status in rows:
        print("| %s | %d | %d | %s | %s | %.0f | %.3f | %.0f |"
              % (size, threads, iterations, "yes" if converged else "no (exit %d)" % status if status else "no",
                 counted(updates), wall, wall / max(iterations, 1), memory))


if __name__ == "__main__":
    main(sys.argv[1:])
