// Initial flow field of a closed conduit: the grid file gives the bottom and the top of every
// grid column (the roof of a tunnel, or a water surface given in the file), so the columns stay
// as read and each cross-section carries the discharge at the uniform velocity V = Q / A.
//
// Cross-section i (grid line i) has the area A of the trapezoids between its neighbouring
// points, counted where the cells on both sides of the grid line are open, and the wetted
// perimeter P of its bottom and top lines; R = A / P. Each cell takes the mean of the values of
// the two cross-sections that bound it, and the friction slope of the Manning-Strickler law
// S = (V / (M R^(2/3)))^2 with the Manning-Strickler number of the inflow section. The eddy
// viscosity nu = 0.11 R u* is constant over the section, with u* = sqrt(g R S); the bed shear
// stress is rho g R S (N/m2).
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/initialflow.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double CELL_EXPONENT = 0.6667; // R^(2/3) of the Manning-Strickler law
constexpr double TINY = 1e-10;           // keeps the quotients finite for a zero area or radius

// Area (m2), perimeter (m), radius and velocity of every cross-section.
void section_values() {
    const int Z = znumber;
    for (int i = 1; i <= xnumber; i++) {
        double area = 0.0;
        double perimeter = 0.0;
        for (int j = 1; j < ynumber; j++) {
            const double spacing = plan_distance(i, j, i, j + 1);
            const double height1 = zc[i][j][Z] - zc[i][j][1];
            const double height2 = zc[i][j + 1][Z] - zc[i][j + 1][1];
            // The segment from point j to j+1 on grid line i is the face of cell column j+1
            // between the cells i and i+1: it passes flow only when both are open.
            const int open = columnflag[i][j + 1] * columnflag[i + 1][j + 1];
            area += 0.5 * spacing * (height1 + height2) * open;
            perimeter += std::hypot(spacing, zc[i][j + 1][1] - zc[i][j][1]) +
                         std::hypot(spacing, zc[i][j + 1][Z] - zc[i][j][Z]);
        }
        hydraulicradius[i] = area / (perimeter + TINY);
        sectionvelocity[i] = discharge / (area + TINY);
        boogie_printf("i=%d radius=%lf avvvelocity=%lf area=%lf\n", i, hydraulicradius[i],
                      sectionvelocity[i], area);
    }
    const int X = xnumber;
    hydraulicradius[X + 1] = hydraulicradius[X];
    sectionvelocity[X + 1] = sectionvelocity[X];
    hydraulicradius[0] = hydraulicradius[1];
    sectionvelocity[0] = sectionvelocity[1];
}

// Friction slope of cell i by the Manning-Strickler number of the inflow section, logged.
void cell_slope(int i) {
    frictionslope[i] = std::pow(
        sectionvelocity[i] / (std::pow(hydraulicradius[i], CELL_EXPONENT) * manning[0] + TINY),
        2.0);
    boogie_printf("i=%d V=%lf rad=%lf grad=%e\n", i, sectionvelocity[i], hydraulicradius[i],
                  frictionslope[i]);
}

} // namespace

void initial_tunnel() {
    require_boogie();
    set_statustext("Initializing flow parameters");
    set_steptext(" Initial - tunnel ");
    boogie_printf(" In initial - velocity \n\n");
    mark_dry_columns();

    section_values();

    boogie_printf("Before calling metric\n");
    flowroutines.metric();
    // Bed changes of an earlier run; the section values above stay those of the grid as read.
    if (loggfil_present()) {
        readloggfil();
        flowroutines.metric();
    }

    copy_end_columns();
    if (runletter_given('R')) {
        return; // the flow field comes from a results file read later
    }
    require_boogie();
    boogie_printf("After calling gridchange/metric\n");

    const int X = xnumber;
    cell_sections(cell_slope);

    // Uniform velocity over the open cells; level 0 keeps the section velocity for the
    // depth-averaged fields.
    for (int i = 1; i <= X; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const int open = columnflag[i][j] * columnflag[i + 1][j];
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] = open * sectionvelocity[i];
            }
            xvel[i][j][0] = sectionvelocity[i];
        }
    }
    hydraulicradius[X + 1] = hydraulicradius[X];
    frictionslope[X + 1] = frictionslope[X];

    align_inflow_velocity();
    boogie_printf("After fifth loop\n");

    for (int i = 1; i <= X; i++) {
        const double ustar = std::sqrt(GRAVITY * hydraulicradius[i] * frictionslope[i]);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                turbvisc[i][j][k] = 0.11 * hydraulicradius[i] * ustar;
            }
            bedshear[i][j] = WATER_DENSITY * GRAVITY * hydraulicradius[i] * frictionslope[i];
        }
    }
    clear_start_components();

    boogie_printf("End of initial\n\n");
    set_statustext_done("Initiation terminated o.k");
}
