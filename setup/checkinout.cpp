// Test of the inflow and outflow surfaces (G 7) once the whole control file is read.
//
// The first pass tests each surface against the grid sizes known when it is read; a G 1 that
// stands behind a G 7 can make it invalid, and the block joints of W 3 may stand anywhere in
// the file. Here every record is tested against the final sizes and joints, every failure is
// logged (not only the first), and a failed test marks the whole table with IONo = -10, on
// which the reader ends the run.
#include "setup/setup.h"

#include "common/control.h"
#include "common/grid.h"
#include "common/jointsides.h"
#include "common/log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The unit-vector test of a given inflow direction counts a component above 1 as 0.
double squared_component(double component) {
    return component > 1.0 ? 0.0 : component * component;
}

// The side of a block joint keeps one set of values per face, those of the record laid last over
// it: where two records overlap, the earlier one's share of its discharge on the common faces
// does not pass, and the water the side passes is not what the records declare. As a rule a
// slip in the indices; the run goes on, and the user is told which records and faces.
void warn_overlapping_joint_records() {
    for (int r = 1; r <= IONo; r++) {
        const InOutSurface& first = IO[r];
        if (!surface_on_joint(first)) {
            continue;
        }
        for (int s = r + 1; s <= IONo; s++) {
            const InOutSurface& later = IO[s];
            const int j1 = std::max(first.a1, later.a1);
            const int j2 = std::min(first.a2, later.a2);
            const int k1 = std::max(first.b1, later.b1);
            const int k2 = std::min(first.b2, later.b2);
            if (later.side != first.side || j1 > j2 || k1 > k2) {
                continue;
            }
            notice("Warning: G 7 in control (lines %d and %d): the surfaces on side %d (the side "
                   "of block joint %d) overlap at the faces j = %d..%d, k = %d..%d; these faces "
                   "pass the discharge of the record laid last (line %d) alone, and of the %g m3/s "
                   "that line %d declares only the share of its other faces passes",
                   first.line, later.line, first.side, surface_joint(first), j1, j2, k1, k2,
                   later.line, std::fabs(first.Q), first.line);
        }
    }
}

} // namespace

void checkinout() {
    require_boogie();
    bool failed = false;
    for (int r = 1; r <= IONo; r++) {
        const InOutSurface& surface = IO[r];
        auto fail = [&](const char* format, auto... values) {
            boogie_printf("Error in G 7: for wall no: %d\n", r);
            boogie_printf(format, values...);
            failed = true;
        };
        auto size_line = [&]() { boogie_printf("a2, b2: %d, %d\n", surface.a2, surface.b2); };

        if (surface.side == 0) {
            fail("side have to range from -3 to +3, but not zero\nside: %d\n", surface.side);
        }
        // A surface on a block joint needs that joint to exist.
        if (surface_on_joint(surface) && surface_joint(surface) > MBNo) {
            fail("side %d lies on block joint %d, but W 3 gives %d joints\n", surface.side,
                 surface_joint(surface), MBNo);
        }
        if (surface.a1 < 2 || surface.b1 < 2) {
            fail("a1 and b1 have to b greater than 1\na1, b1: %d, %d\n", surface.a1, surface.b1);
        }
        if (surface.a1 > surface.a2) {
            fail("a2 have to be greater than a1\n");
        }
        if (surface.b1 > surface.b2) {
            fail("b2 have to be greater than b1\n");
        }
        int direction = surface_on_joint(surface) ? 1 : std::abs(surface.side);
        if (direction == 3) {
            if (surface.a2 > xnumber) {
                fail("a2(%d) larger than xnumber(%d)\n", surface.a2, xnumber);
                size_line();
            }
            if (surface.b2 > ynumber) {
                fail("b2(%d) larger than ynumber(%d)\n", surface.b2, ynumber);
                size_line();
            }
        } else if (direction == 2) {
            if (surface.a2 > xnumber) {
                fail("a2(%d) larger than xnumber(%d)\n", surface.a2, xnumber);
                size_line();
            }
            if (surface.b2 > znumber) {
                fail("b2 (%d) larger than znumber (%d) \n", surface.b2, znumber);
                size_line();
            }
        } else if (direction == 1) {
            if (surface.a2 > ynumber) {
                fail("a2(%d) larger than ynumber(%d)\n", surface.a2, ynumber);
                size_line();
            }
            if (surface.b2 > znumber) {
                fail("b2(%d) larger than znumber(%d)\n", surface.b2, znumber);
                size_line();
            }
        }
        if (surface.paralell < 0 || surface.paralell > 2) {
            fail("paralell must be 0,1 or 2\nparalell: %d\n", surface.paralell);
        }
        if (surface.update < 0 || surface.update > 2) {
            fail("update must be 0, 1 or 2\nupdate: %d\n", surface.update);
        }
        if (surface.paralell == 2) {
            double unit = squared_component(surface.ex) + squared_component(surface.ey) +
                          squared_component(surface.ez);
            if (!(std::fabs(unit - 1.0) <= 0.01)) {
                fail("Incorrect components for paralell equal 2\nIncorrect Unit = %e\n", unit);
            }
        }
    }
    if (failed) {
        IONo = -10;
        return;
    }
    warn_overlapping_joint_records();
}
