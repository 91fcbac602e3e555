// The supply-limited balance of the bed cell of one size, as a plain function: the suspended
// passes of the transient bed-change loop and the slope-concentration plug-in (slopeconc) set
// the bed cell by it.
//
// With the sediment inflow S into the bed cell (from its horizontal neighbours, the cell above
// and its storage of the previous time level, m3/s), its centre coefficient a_P and the
// coefficient Q of all its outflows (m3/s), the supply rate P (m3/s) that would release all of
// the size held in the active layer within the time step, and the bed concentration f c_b
// weighted with the size's share f of the bed:
//     c = max(S / a_P, min((S + P) / Q, f c_b)).
// The middle term is the concentration at which the outflow equals the inflow plus all the
// active layer holds of the size: the bed cell takes up sediment towards the bed concentration
// only as far as the bed can supply it, and never holds less than the flow brings in (with
// nothing in the bed, f = 0, it only receives and passes on). Below 1e-30 it is 0.
#pragma once

#include <algorithm>

inline constexpr double NO_CONCENTRATION = 1.0e-30;

inline double supply_limited_concentration(double inflow, double centre, double outflow,
                                           double supply, double weightedbedconc) {
    const double concentration =
        std::max(inflow / centre, std::min((inflow + supply) / outflow, weightedbedconc));
    return concentration < NO_CONCENTRATION ? 0.0 : concentration;
}
