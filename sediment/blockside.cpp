// Sediment entering a block through the side of a block joint (G 7 sides 11..19): the G 12
// record of the joint gives the volume concentration c_n of each size in the water that enters
// there, so the cell behind an inflow face gains
//
//   S = c_n max(-F, 0) / rho    (m3/s of grains)
//
// with F the face's mass flux (kg/s, negative into the block) that the joint's side keeps in
// its first value, as the flow equations read it; its other values are what the side carries of
// the flow variables, not of sediment, whatever equation the flow solved last. An outflow face
// brings none: it takes its sediment out through the centre coefficient, which holds what
// leaves the cell. A side without a G 12 record ends the scan: the G 7 records after the first
// one on such a side bring no sediment.
//
// Each face that a record covers brings its grains once, as its water enters once: the side's
// store holds one mass flux per face (the record laid last over it), and the water's sources
// take each covered face once (joint_side_covers). Taken record by record, two records
// overlapping on the same faces each added the grains of the water that entered there once.
//
// The quasi-steady suspension and the passes of the time loop take this one inflow: in the
// source of the cells above the bed, in the balance of the bed cells (which the quasi-steady
// method sets from their balance, not from their equation) and in the sediment budget, where it
// enters as a negative outflow of the joint's section.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/jointsides.h"
#include "equations/equations.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// The G 12 record of joint b (the last one when several name it), or none.
const InflowFraction* joint_fractions(int b) {
    const InflowFraction* fractions = nullptr;
    for (int f = 1; f <= std::min(inflowfracNo, INFLOWFRAC_RECORDS); f++) {
        if (inflowfrac[f].n == b) {
            fractions = &inflowfrac[f];
        }
    }
    return fractions;
}

// Calls face(i, j, k, grains) for every face of a joint's side through which water enters,
// with the m3/s of grains of size n it brings into cell (i, j, k).
template <class Face> void each_side_inflow(int n, Face face) {
    if (inflowfracNo <= 0 || IONo < 0 || mbsidevalues == nullptr || n > INFLOWFRAC_SIZES) {
        return;
    }
    // The records that bring sediment: those before the first one on a side without a G 12
    // record.
    int records = std::min(IONo, IO_RECORDS);
    for (int r = 1; r <= records; r++) {
        if (surface_on_joint(IO[r]) && joint_fractions(surface_joint(IO[r])) == nullptr) {
            records = r - 1;
            break;
        }
    }
    const std::vector<std::size_t> extents = field_extents(&mbsidevalues);
    if (extents.size() != 4) {
        return;
    }
    const int joints = std::min(MBNo, static_cast<int>(extents[0]) - 1);
    for (int b = 1; b <= joints; b++) {
        const InflowFraction* fractions = joint_fractions(b);
        if (fractions == nullptr) {
            continue;
        }
        const int section = MBfirst[b];
        double** massflux = mbsidevalues[b][0]; // kg/s, negative into the block
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (!joint_side_covers(b, j, k, records)) {
                    continue;
                }
                const double inflow = MASS_TO_VOLUME * std::max(-massflux[j][k], 0.0); // m3/s
                face(section, j, k, fractions->fraction[n] * inflow);
            }
        }
    }
}

} // namespace

void blockside_inflow(int n) {
    each_side_inflow(n, [](int i, int j, int k, double grains) { source[i][j][k] += grains; });
}

double blockside_inflow_at(int n, int i, int j, int k) {
    double total = 0.0;
    if (MBNo <= 0 || mbsectionflag == nullptr || mbsectionflag[i] != 1) {
        return total;
    }
    each_side_inflow(n, [&](int fi, int fj, int fk, double grains) {
        if (fi == i && fj == j && fk == k) {
            total += grains;
        }
    });
    return total;
}

double blockside_inflow_total(int n) {
    double total = 0.0;
    each_side_inflow(n, [&](int, int, int, double grains) { total += grains; });
    return total;
}
