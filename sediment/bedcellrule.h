// The supply-limited balance of the bed cell of one size, as a plain function: the suspended
// passes of the transient bed-change loop and the slope-concentration plug-in (slopeconc) set
// the bed cell by it.
//
// With the sediment inflow S into the bed cell (from its horizontal neighbours, the cell above
// and its storage of the previous time level, m3/s), its centre coefficient a_P and the
// coefficient Q of all its outflows (m3/s), the rate R (m3/s) at which the bed can release the
// size, and the bed concentration f c_b weighted with the size's share f of the bed:
//     c = max(S / a_P, min((S + R) / Q, f c_b)).
// The middle term is the concentration at which the outflow equals the inflow plus all the bed
// can release: the bed cell takes up sediment towards the bed concentration only as far as the
// bed can supply it, and never holds less than the flow brings in (with nothing in the bed,
// f = 0, it only receives and passes on). Below 1e-30 it is 0.
//
// The bed releases the smaller of two rates:
// - its supply P, what it holds of the size within the time step;
// - its pick-up E = A w_s f c_b (plan area A, fall velocity w_s): the entrainment of the
//   reference concentration (van Rijn 1984, E = w_s c_a), which deposition balances at
//   equilibrium. Held at f c_b alone, the bed cell would give the water whatever its outflows
//   carry off: where clear water enters over a mobile bed, the first column's bed cell would
//   load the whole inflow to f c_b within one cell length, an erosion of U dz / dx times the
//   pick-up (U the near-bed speed, dz the bed cell's height, dx the column's length), some 30
//   times on a 1 m cell of 0.1 m at 1.5 m/s over fine sand and more on a finer grid. With the
//   pick-up as the limit the load grows over the adaptation length U h / w_s and the bed falls
//   by E / (sediment fraction) per unit time, whatever the grid. A size that does not settle
//   (w_s = 0) is not picked up.
#pragma once

#include <algorithm>

inline constexpr double NO_CONCENTRATION = 1.0e-30;

// The rate (m3/s) at which the bed of a column of plan area `area` (m2) entrains a size of fall
// velocity `fall` (m/s) whose weighted bed concentration is `weightedbedconc`.
inline double bed_pickup(double area, double fall, double weightedbedconc) {
    return area * std::max(fall, 0.0) * std::max(weightedbedconc, 0.0);
}

inline double supply_limited_concentration(double inflow, double centre, double outflow,
                                           double supply, double pickup, double weightedbedconc) {
    const double release = std::min(supply, pickup);
    const double concentration =
        std::max(inflow / centre, std::min((inflow + release) / outflow, weightedbedconc));
    return concentration < NO_CONCENTRATION ? 0.0 : concentration;
}
