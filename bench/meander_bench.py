#!/usr/bin/env python3
"""Time to a converged answer on real rivers at about 1e5 and 1e6 cells (401 x 26 x 11 and
1001 x 51 x 21 grid lines): the reach of examples/meander ("meander"), a meander of other bends
made by the same examples/meander/make_meander.py ("bends": six bends of 90 m radius through
100 degrees each, alternately left and right, in the same 2 km of channel and floodplains), and
a straight compound channel made here ("compound": a main channel beside one wide floodplain).
Each runs in noruk-batch with the settings of the example (docs/performance.md), serially
(F 206 0) and on all cores (F 206 = the cores), on the machine as it is and, with --load, beside
N processes that keep a core busy each.

How the threads wait is chosen by the program as it starts (common/teamwait.h: spinning when
nothing else runs, sleeping at once beside other work); every row says what it chose, read from
the environment the program gave itself. To see what the waiting costs, compare few threads with
more on an idle machine and beside other work, e.g. --threads 2,4 --load 0,6 (each load in turn).

For each river, size, load and thread count it reports the outer iterations made, whether the
run converged to F 211 (and the surface updates that it made on the way), the wall time, the
seconds per iteration, the peak memory of the process, the threads' waiting, and the largest
residual at every hundredth iteration from boogie, so that a run that cannot finish within the
iteration limit still shows how fast its residual falls. Not a test: it asserts nothing.

Usage: bench/meander_bench.py [--batch PATH] [--rivers meander,bends,compound] [--sizes 100k,1m]
                              [--threads 0,8] [--limit N] [--load N[,N]...] [--set LINE]...
                              [--work DIR]
--limit caps the outer iterations (K 1) of every run; the 1M reach takes about a thousand
iterations of a second or more each, so a first look uses a few hundred. --set replaces or adds
a data set of every control file (for example --set "K 1 3000 20") to try other settings.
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
# The meander's script holds what both rivers share: the grid sizes, the uniform-flow level of a
# divided channel and the control file with the settings of README.
# Imported without a byte-code cache: the bench leaves nothing beside the example.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(GENERATOR))
import make_meander  # noqa: E402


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


# ---- A river of the benchmark's own: a straight compound channel ----
# A main channel 20 m wide and 2 m deep (banks sloping 1:2) beside one floodplain 50 m wide on
# its left, 1.5 km long at a slope of 0.3 m per km, Manning-Strickler 30, 90 m3/s: the floodplain
# carries about 1 m of slow water beside the channel, an asymmetric share of the discharge that the
# column solver and the surface have to find, without the bends of the meander.
COMPOUND_LENGTH = 1500.0
COMPOUND_SLOPE = 0.0003
COMPOUND_STRICKLER = 30.0
COMPOUND_DISCHARGE = 90.0
COMPOUND_OUTLET_BED = 100.0  # bed level of the channel at the outlet, m
CHANNEL_BED = 20.0  # m
CHANNEL_DEPTH = 2.0  # m, channel bed to floodplain
BANK_WIDTH = 4.0  # m, horizontal run of each bank
FLOODPLAIN = 50.0  # m
RIGHT_BERM = 6.0  # m of dry-ish berm on the right, so both sides have a bank


def compound_section(n):
    """Bed level above the channel bed at lateral position n (m from the right edge)."""
    right = RIGHT_BERM
    if n <= right:
        return CHANNEL_DEPTH + 0.6
    if n <= right + BANK_WIDTH:
        return CHANNEL_DEPTH + 0.6 - (CHANNEL_DEPTH + 0.6) * (n - right) / BANK_WIDTH
    if n <= right + BANK_WIDTH + CHANNEL_BED:
        return 0.0
    if n <= right + 2 * BANK_WIDTH + CHANNEL_BED:
        return CHANNEL_DEPTH * (n - right - BANK_WIDTH - CHANNEL_BED) / BANK_WIDTH
    # the floodplain rises 0.2 m towards the valley side
    return CHANNEL_DEPTH + 0.2 * (n - right - 2 * BANK_WIDTH - CHANNEL_BED) / FLOODPLAIN


def compound_outlet_level():
    """Uniform-flow level of the discharge by Manning-Strickler's law, each of the channel and
    the floodplain with its own hydraulic radius (divided channel)."""
    width = RIGHT_BERM + 2 * BANK_WIDTH + CHANNEL_BED + FLOODPLAIN
    steps = 800
    offsets = [width * m / steps for m in range(steps + 1)]
    beds = [compound_section(n) for n in offsets]
    split = RIGHT_BERM + 2 * BANK_WIDTH + CHANNEL_BED
    parts = ((0.0, split), (split, width + 1.0))
    flow = (COMPOUND_DISCHARGE, COMPOUND_STRICKLER, COMPOUND_SLOPE)
    depth = make_meander.uniform_flow_level(offsets, beds, parts, flow, 0.01, CHANNEL_DEPTH + 3.0)
    return COMPOUND_OUTLET_BED + depth


def make_compound(size, directory):
    """Writes koordina and control of the compound channel at the meander's grid sizes."""
    nx, ny, nz = make_meander.SIZES[size]
    os.makedirs(directory, exist_ok=True)
    width = RIGHT_BERM + 2 * BANK_WIDTH + CHANNEL_BED + FLOODPLAIN
    # Lateral grid lines closer in the channel and its banks than on the floodplain and berm.
    channel_lines = (ny - 1) // 2
    edges = [0.0]
    inner0, inner1 = RIGHT_BERM, RIGHT_BERM + 2 * BANK_WIDTH + CHANNEL_BED
    berm_lines = max(2, (ny - 1) // 10)
    plain_lines = ny - 1 - channel_lines - berm_lines
    edges += [inner0 * m / berm_lines for m in range(1, berm_lines + 1)]
    edges += [inner0 + (inner1 - inner0) * m / channel_lines for m in range(1, channel_lines + 1)]
    edges += [inner1 + (width - inner1) * m / plain_lines for m in range(1, plain_lines + 1)]
    with open(os.path.join(directory, "koordina"), "w") as out:
        for i in range(1, nx + 1):
            x = COMPOUND_LENGTH * (i - 1) / (nx - 1)
            bed = COMPOUND_OUTLET_BED + COMPOUND_SLOPE * (COMPOUND_LENGTH - x)
            for j in range(1, ny + 1):
                out.write("%d %d %.4f %.4f %.4f\n" % (i, j, x, edges[j - 1], bed + compound_section(edges[j - 1])))
    # Levels evenly spaced over the depth; the settings are those of the meander's control.
    levels = [100.0 * k / (nz - 1) for k in range(nz)]
    flow = (COMPOUND_DISCHARGE, COMPOUND_STRICKLER, COMPOUND_SLOPE)
    make_meander.write_control(os.path.join(directory, "control"), "Straight compound channel",
                               (nx, ny, nz), levels, flow, compound_outlet_level(), 0)


# ---- A meander of our own: other bends by the example's generator ----
# Six bends of 90 m radius through 100 degrees (R/B = 3 on the 30 m channel), alternately left
# and right, in the example's 2 km: more and gentler bends than the example's four, each
# followed by a crossing where the secondary flow turns over.
BENDS = ["--bends", "6", "--radius", "90", "--bend-angle", "100"]

RIVERS = ("meander", "bends", "compound")


def make_river(river, size, directory):
    if river == "meander":
        subprocess.check_call([sys.executable, GENERATOR, "--size", size, "--out", directory],
                              stdout=subprocess.DEVNULL)
    elif river == "bends":
        subprocess.check_call([sys.executable, GENERATOR, "--size", size, "--out", directory] +
                              BENDS, stdout=subprocess.DEVNULL)
    else:
        make_compound(size, directory)


def start_load(processes):
    """Processes that keep one core busy each until stopped."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(processes)]


def stop_load(load):
    for process in load:
        process.kill()
        process.wait()


def waiting_of(environment):
    """The waiting an environment gives the threads, in the words of common/teamwait.h."""
    if "GOMP_SPINCOUNT" in environment:
        return "spin %s then sleep" % environment["GOMP_SPINCOUNT"]
    policy = environment.get("OMP_WAIT_POLICY", "").lower()
    return {"passive": "sleep at once", "active": "spin"}.get(policy, "runtime default")


def process_environment(pid):
    """The environment the process runs with now (after it started itself again), or None."""
    try:
        with open("/proc/%d/environ" % pid, "rb") as text:
            pairs = text.read().split(b"\0")
    except OSError:
        return None
    return dict(p.decode(errors="replace").split("=", 1) for p in pairs if b"=" in p)


def run(batch, directory):
    """Runs noruk-batch in the directory: exit status, wall seconds, peak memory (MiB) and the
    waiting of its threads. The program chooses how its threads wait (spinning on a quiet
    machine, sleeping beside other work) and starts itself again with that choice in its
    environment, unless OMP_WAIT_POLICY or GOMP_SPINCOUNT is set already; the choice is read
    from the environment of the running process."""
    given = "OMP_WAIT_POLICY" in os.environ or "GOMP_SPINCOUNT" in os.environ
    waiting = waiting_of(os.environ) + " (set by the caller)" if given else "not seen"
    with open(os.path.join(directory, "stdout.txt"), "w") as out, \
            open(os.path.join(directory, "stderr.txt"), "w") as err:
        start = time.monotonic()
        process = subprocess.Popen([batch], cwd=directory, stdout=out, stderr=err)
        # The choice takes five looks at the machine 10 ms apart; look for a second at most.
        while not given and time.monotonic() - start < 1.0:
            environment = process_environment(process.pid)
            if environment is None:
                break
            if "GOMP_SPINCOUNT" in environment or "OMP_WAIT_POLICY" in environment:
                waiting = waiting_of(environment)
                break
            time.sleep(0.005)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
    return os.waitstatus_to_exitcode(status), wall, usage.ru_maxrss / 1024.0, waiting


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
    parser.add_argument("--rivers", default="meander,bends",
                        help="any of %s, comma-separated" % ",".join(RIVERS))
    parser.add_argument("--sizes", default="100k,1m")
    parser.add_argument("--threads", default="0,%d" % os.cpu_count())
    parser.add_argument("--limit", type=int, default=0, help="K 1 iteration limit (0: the example's)")
    parser.add_argument("--load", default="0",
                        help="processes of competing load; several (0,6) run everything at each")
    parser.add_argument("--set", action="append", default=[], help="a data set line for every run")
    parser.add_argument("--work", default=os.path.join(os.getcwd(), "meander_bench"))
    args = parser.parse_args(argv)
    if not os.access(args.batch, os.X_OK):
        parser.error("no noruk-batch at %s (--batch)" % args.batch)
    for river in args.rivers.split(","):
        if river not in RIVERS:
            parser.error("--rivers %s: no such river; the rivers are %s" % (river, ", ".join(RIVERS)))
    try:
        loads = [int(n) for n in args.load.split(",")]
    except ValueError:
        parser.error("--load %s: whole numbers of processes, comma-separated" % args.load)

    rows = []
    for processes in loads:
        load = start_load(processes)
        try:
            for river in args.rivers.split(","):
                for size in args.sizes.split(","):
                    measure(args, river, size, processes, rows)
        finally:
            stop_load(load)

    print("\n| river | size | F 206 | load | threads wait | iterations | converged | surface updates "
          "| s | s/iteration | peak MiB |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for river, size, threads, processes, waiting, iterations, converged, updates, wall, memory, \
            status in rows:
        print("| %s | %s | %d | %d | %s | %d | %s | %s | %.0f | %.3f | %.0f |"
              % (river, size, threads, processes, waiting, iterations,
                 "yes" if converged else "no (exit %d)" % status if status else "no",
                 counted(updates), wall, wall / max(iterations, 1), memory))


def measure(args, river, size, processes, rows):
    """Runs one river at one size for every thread count of --threads beside `processes` of
    competing load, adding to rows."""
    grid = os.path.join(args.work, river, size, "grid")
    if not os.path.exists(os.path.join(grid, "koordina")):
        make_river(river, size, grid)
    for threads in (int(t) for t in args.threads.split(",")):
        directory = os.path.join(args.work, river, size, "load%d-threads%d" % (processes, threads))
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
        for name in ("koordina", "geodata"):
            if os.path.exists(os.path.join(grid, name)):
                shutil.copy(os.path.join(grid, name), directory)
        with open(os.path.join(grid, "control")) as source:
            control = source.read()
        control = set_line(control, "F 206", "F 206 %d" % threads)
        for line in args.set:
            control = set_line(control, " ".join(line.split()[:2]), line)
        interval = re.search(r"^K 1 +\d+ +(\d+)", control, re.M).group(1)
        if args.limit > 0:
            control = set_line(control, "K 1", "K 1 %d %s" % (args.limit, interval))
        if not re.search(r"^F 53 ", control, re.M):
            # The residual line (and with it the lines of a surface update) goes to boogie
            # every K 1 interval, so that every update is counted (see read_log); results
            # are still written every 100 iterations.
            control = set_line(control, "F 53", "F 53 %s 100 1 1" % interval)
        with open(os.path.join(directory, "control"), "w") as out:
            out.write(control)
        status, wall, memory, waiting = run(args.batch, directory)
        history, updates, converged = read_log(directory)
        if not surface_updates_counted(control):
            updates = -1  # not counted: see read_log
        iterations = result_iteration(directory) - 1 if status == 0 else (history[-1][0] if history else 0)
        rows.append((river, size, threads, processes, waiting, iterations, converged, updates, wall,
                     memory, status))
        print("%s %s F 206 %d, load %d (machine %.1f): threads wait: %s; exit %d, %d iterations, "
              "%s, %s surface updates, %.0f s, %.3f s per iteration, peak %.0f MiB"
              % (river, size, threads, processes, os.getloadavg()[0], waiting, status, iterations,
                 "converged" if converged else "not converged",
                 counted(updates), wall, wall / max(iterations, 1), memory), flush=True)
        hundreds = [(i, r) for i, r in history if i % 100 == 0 or i <= 10]
        print("  largest residual: " + ", ".join("%d: %.2e" % h for h in hundreds), flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
