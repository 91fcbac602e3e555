// Writers of control files in the syntax that kread reads: the first control file of a new
// project (makecontrol) and the current parameters (writecontrol, control.new).
#include "setup/setup.h"

#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"

#include <cstdio>

// A minimal first control file: grid sizes, grid lines evenly spread from bed to surface, the
// W 1 values, three cross-sections for the initial water surface and the iteration limits.
void makecontrol() {
    AtomicFile control("control");
    if (!control.is_open()) {
        set_statustext("cannot open file 'control' ");
        noruk_exit(-4);
    }
    for (int k = 1; k <= znumber && k < ZDISTRIBUTION_SIZE; k++) {
        zdistribution[k] = znumber > 1 ? 100.0 * (k - 1) / (znumber - 1) : 100.0;
    }
    W2No = 3;
    W2list[1] = 1;
    W2list[2] = xnumber / 2;
    W2list[3] = xnumber;

    FILE* out = control.get();
    std::fprintf(out, "T   %s                             title field \n", title + 1);
    std::fprintf(out, "G 1 %d %d %d %d     grid and array sizes\n", xnumber, ynumber, znumber,
                 nsizes);
    std::fprintf(out, "G 3");
    for (int k = 1; k <= znumber && k < ZDISTRIBUTION_SIZE; k++) {
        std::fprintf(out, " %lf", zdistribution[k]);
    }
    std::fprintf(out, "      vertical grid distribution\n");
    std::fprintf(out, "W 1 %lf %lf %lf\n", manningall, discharge, waterlevel);
    std::fprintf(out, "W 2 %d", 3);
    for (int n = 1; n <= 3; n++) {
        std::fprintf(out, " %d", W2list[n]);
    }
    std::fprintf(out, "\n");
    std::fprintf(out, "K 1 %ld %ld\n", 40000L, 60000L);
    std::fprintf(out, "K 2 0 1\n");
    if (!control.commit()) {
        set_statustext("cannot open file 'control' ");
        noruk_exit(-4);
    }
}
