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
// leaves the cell. A side without a G 12 record ends the scan.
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

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Calls face(i, j, k, grains) for every face of a joint's side through which water enters,
// with the m3/s of grains of size n it brings into cell (i, j, k).
template <class Face> void each_side_inflow(int n, Face face) {
    if (inflowfracNo <= 0 || IONo < 0 || mbsidevalues == nullptr) {
        return;
    }
    const std::vector<std::size_t> extents = field_extents(&mbsidevalues);
    for (int r = 1; r <= std::min(IONo, IO_RECORDS); r++) {
        const InOutSurface& surface = IO[r];
        if (surface.side <= 3) {
            continue;
        }
        const int joint = surface.side - 10;
        const InflowFraction* fractions = nullptr;
        for (int f = 1; f <= std::min(inflowfracNo, INFLOWFRAC_RECORDS); f++) {
            if (inflowfrac[f].n == joint) {
                fractions = &inflowfrac[f];
            }
        }
        if (fractions == nullptr) {
            return;
        }
        const bool stored =
            extents.size() == 4 && joint >= 0 && static_cast<std::size_t>(joint) < extents[0];
        if (!stored || n > INFLOWFRAC_SIZES) {
            continue;
        }
        const int section = MBfirst[joint];
        double** massflux = mbsidevalues[joint][0]; // kg/s, negative into the block
        for (int a = surface.a1; a <= surface.a2; a++) {
            for (int b = surface.b1; b <= surface.b2; b++) {
                const double inflow = MASS_TO_VOLUME * std::max(-massflux[a][b], 0.0); // m3/s
                face(section, a, b, fractions->fraction[n] * inflow);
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
