// The cap that holds the overshoots of the second-order upwind form (F 27 = 1) of the
// suspended-sediment passes.
//
// The implicit step of a convection-diffusion equation whose only sources pull towards the bed
// keeps every concentration between the values it can have come from: the inflow, the previous
// time level and the bed concentration that the pickup drives towards (a bed cell set by the
// supply-limited balance lies within the same bounds). A second-order face value can lie beyond
// them; the cap holds those overshoots. A bed cell solved with the pickup as a source (the loop
// of F 37 = 2) holds the settling from above plus the pickup and can lie a little above the
// bounds even with first-order upwind; the passes lay what the cap takes from it on the bed.
// The cap must not remove what the bed has given up: with clear water at the inflow the inflow
// maximum alone is 0, and a cap by it alone would clear the whole suspended load after every
// pass.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/grid.h"

#include <algorithm>

double secondorder_cap(int n, double inflowmax) {
    double cap = inflowmax;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            cap = std::max(cap, conc[n][i][j][0]);
            for (int k = 2; k <= znumber; k++) {
                cap = std::max(cap, concold[n][i][j][k]);
            }
        }
    }
    return cap;
}
