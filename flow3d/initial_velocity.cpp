// Initial flow field of a river: the water surface by a one-dimensional backwater computation,
// the grid columns stretched to it, then the start field of the three-dimensional flow.
//
// Section geometry. The wetted area A (m2) of a cross-section at water level L is the sum of
// the trapezoids between neighbouring grid points, 0.5 s (max(L - b_j, 0) + max(L - b_j+1, 0)),
// with b the bed levels and s the plan distance of the points; the perimeter P (m) is the bed
// length of the whole section, wet or dry; R = A / P is the hydraulic radius and
// V = Q / A the mean velocity. The critical area is Ac = (B Q^2 / g)^(1/3) with B the width
// between the end points: for a rectangular section the area at critical depth.
//
// Water surface. From the given level at the outlet the computation marches upstream through
// the cross-sections listed in W 2 (standard-step method, Chow 1959). Between the known section
// c downstream and the next listed section w the Manning-Strickler friction slope
//     S = Vm^2 / (M_w M_c Rm^(4/3))        (Strickler 1923),
// with Vm and Rm the means of velocity and radius of the two sections, carries the surface up
// the river distance D: L_w = L_c + S D. Since V and R at w depend on L_w, the level is
// iterated until it changes by less than F 3 (m); the slope is averaged with its value of the
// previous iteration, which damps the fixed-point iteration where the surface is steep. When
// the area at the trial level is no larger than the critical area, and the flow downstream is
// subcritical, no subcritical level exists at w: the section is taken to critical depth.
// Between two listed sections the surface is the straight line of the upstream section's
// slope. Points whose bed reaches within the minimum depth d of the water level keep a column
// of depth d, its bottom below the bed, so that no cell collapses.
//
// Start field (initial_flowfield). Each cell takes the mean section values of the two
// cross-sections that bound it, and the friction slope of those values. The streamwise
// velocity follows the log law of a rough bed, u = u*/kappa ln(30 y / ks), kappa = 0.4 and the
// roughness ks from the Strickler relation M = 26 / ks^(1/6), with the shear velocity of each
// column from its own depth h, u* = sqrt(g h S): a floodplain a fifth as deep as the channel
// then starts with about a third of the channel's velocity, as Manning's law shares the flow
// (U ~ h^(2/3)), not with the velocity of the channel's lower cells. Each cross-section is then
// scaled to carry the discharge, and the velocity of every cell turned along the grid lines
// of the river (align_start_velocity): a bend starts with its flow along its banks. The eddy
// viscosity is nu = 0.11 u* h over the depth h, reduced linearly in the lowest three tenths of the
// column; the bed shear stress is rho g R S (N/m2).
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/initialflow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr double KARMAN = 0.4;
// Exponents as the Manning-Strickler relations have always been evaluated here: R^(4/3) of
// the friction slope, R^(2/3) of the per-cell slope and the cube root of the critical area.
constexpr double SLOPE_EXPONENT = 1.333;
constexpr double CELL_EXPONENT = 0.6667;
constexpr double CRITICAL_EXPONENT = 0.33333;
// The level iteration of one listed section stops unconverged after this many iterations.
constexpr int LEVEL_ITERATIONS = 100;
// Listed sections closer than this along the river (m) give no slope.
constexpr double MIN_RIVER_DISTANCE = 1e-5;
// A wetted area below this (m2) carries no flow.
constexpr double MIN_WETTED_AREA = 1e-20;
// A grid column lower than this (m) has no level distribution to stretch.
constexpr double FLAT_COLUMN = 1e-10;
// Keeps the quotients finite for a zero area, radius or velocity.
constexpr double TINY = 1e-10;
// Strickler relation M = 26 / ks^(1/6) and the bounds of the roughness ks (m) drawn from it.
constexpr double STRICKLER = 26.0;
constexpr double MIN_ROUGHNESS = 1e-7;
constexpr double MAX_ROUGHNESS = 1.0;
// The logarithm of the log law held at this floor below y = ks/30 e^0.01, as in the wall laws,
// so that no cell near a rough bed starts against the flow.
constexpr double MIN_LOGLAW = 0.01;

// Dry grid points of the last water-surface pass: points whose bed lies above the level.
int drypoints = 0;

// Grid points whose lowest level the minimum depth moved below the bed (grid_point_index):
// the bed they had (m) and the level they were given (m); NaN where the bed was left alone. The
// grid file holds the bed, not the lowered level: written back lowered, the next laying would
// start from a bed that the project never had.
struct Lowering {
    double bed;
    double level;
};
std::vector<Lowering> lowerings;

int middle_point() {
    return ynumber / 2 + 1;
}

struct SectionGeometry {
    double area;      // m2
    double perimeter; // m
};

SectionGeometry section_geometry(int i, double level) {
    SectionGeometry section{0.0, 0.0};
    for (int j = 1; j < ynumber; j++) {
        const double spacing = plan_distance(i, j, i, j + 1);
        const double bed1 = zc[i][j][0];
        const double bed2 = zc[i][j + 1][0];
        section.area += 0.5 * spacing * (std::max(level - bed1, 0.0) + std::max(level - bed2, 0.0));
        section.perimeter += std::hypot(spacing, bed2 - bed1);
    }
    return section;
}

double critical_area(int i) {
    const double width = plan_distance(i, 1, i, ynumber);
    return std::pow(width * discharge * discharge / GRAVITY, CRITICAL_EXPONENT);
}

// Plan length (m) of the middle grid line from cross-section a down to c (a <= c).
double river_distance(int a, int c) {
    const int jm = middle_point();
    double distance = 0.0;
    for (int i = a; i < c; i++) {
        distance += plan_distance(i, jm, i + 1, jm);
    }
    return distance;
}

// The minimum water depth d (m): F 23 when given, else 0.015 times the river length per
// cross-section.
double minimum_depth() {
    if (accelB >= 1e-5) {
        return accelB;
    }
    return 0.015 * river_distance(1, xnumber) / xnumber;
}

// A column of depth d below the water level, evenly divided.
void minimum_depth_column(int i, int j, double level, double depth) {
    if (grid_point_index(i, j) < lowerings.size()) {
        Lowering& lowering = lowerings[grid_point_index(i, j)];
        if (std::isnan(lowering.bed)) {
            lowering.bed = zc[i][j][1]; // a later pass lowers further what was lowered before
        }
        lowering.level = level - depth;
    }
    for (int k = 1; k <= znumber; k++) {
        zc[i][j][k] = (level - depth) + static_cast<double>(k - 1) / (znumber - 1) * depth;
    }
}

// Moves the top of a column to the level, the levels between keeping their share of the depth;
// level 1 stays. A column without height is divided evenly.
void stretch_column(int i, int j, double level) {
    const double bottom = zc[i][j][1];
    const double height = zc[i][j][znumber] - bottom;
    if (std::fabs(height) < FLAT_COLUMN) {
        for (int k = 2; k <= znumber; k++) {
            zc[i][j][k] = bottom + static_cast<double>(k - 1) / (znumber - 1) * (level - bottom);
        }
        return;
    }
    const double ratio = (level - bottom) / height;
    for (int k = 2; k <= znumber; k++) {
        zc[i][j][k] = bottom + (zc[i][j][k] - bottom) * ratio;
    }
}

// Lays every column of a cross-section to the level, with the minimum depth where the bottom
// lies within d of the level.
void lay_section(int i, double level, double depth) {
    for (int j = 1; j <= ynumber; j++) {
        if (zc[i][j][1] > level - depth) {
            minimum_depth_column(i, j, level, depth);
        }
        stretch_column(i, j, level);
    }
}

void store_section(int i, const SectionGeometry& section) {
    sectionvelocity[i] = discharge / (section.area + TINY);
    hydraulicradius[i] = section.area / (section.perimeter + TINY);
}

// The listed cross-sections from the last to the first, an entry equal to xnumber passed over
// once: the outlet's level is given.
std::vector<int> listed_sections() {
    std::vector<int> order;
    bool outletskipped = false;
    for (int b = std::min(W2No, W2LIST_SIZE - 1); b >= 1; b--) {
        if (W2list[b] == xnumber && !outletskipped) {
            outletskipped = true;
            continue;
        }
        order.push_back(W2list[b]);
    }
    return order;
}

// The backwater computation needs a level at every cross-section: the list must begin at the
// inflow cross-section and hold cross-sections of the grid in downstream order. Without it the
// sections upstream of the first entry keep no velocity and no radius, and the flow field
// built on them would be no numbers.
void check_listed_sections() {
    const std::vector<int> order = listed_sections();
    bool valid = !order.empty() && order.back() == 1;
    int previous = xnumber;
    for (int w : order) {
        if (w < 1 || w > previous) {
            valid = false;
        }
        previous = std::max(w, 1);
    }
    if (!valid) {
        boogie_printf("Input error for W 2 in control\n"
                      "W 2 must begin with cross-section 1 and list cross-sections 1..%d in "
                      "downstream order: %d entries, the first %d\n",
                      xnumber, W2No, W2No > 0 ? W2list[1] : 0);
        noruk_exit(ExitStatus::input);
    }
}

// One listed section w upstream of the known section c at level levelc: iterates the level of
// w and lays the section to it; w then becomes the known section.
void backwater_section(int w, int& c, double& levelc) {
    const int jm = middle_point();
    if (w == c) {
        boogie_printf("Error in initiation of water surface,  Crossnr=crossfor for i=%d\n", w);
        set_statustext(" Crossnr=crossfor for i=%d", w);
        noruk_exit(ExitStatus::file_access);
    }
    const double distance = river_distance(w, c);
    if (distance < MIN_RIVER_DISTANCE) {
        boogie_printf(" Error in initiating velocities\n");
        boogie_printf("The points (%d,%d) and (%d,%d) are too close\n", w, jm, c, jm);
        set_statustext(" Errror in initating velocities");
        noruk_exit(ExitStatus::file_access);
    }
    const double Q = discharge;
    const double mw = manning[w];
    const double mc = manning[c];
    const double velocityc = sectionvelocity[c];
    const double radiusc = hydraulicradius[c];
    const double areac = Q / (velocityc + TINY);
    const double criticalc = critical_area(c);
    const double criticalw = critical_area(w);

    double slope = 0.0;
    double trial = levelc;
    double level = trial;
    double radius = 0.0;
    double velocity = 0.0;
    double area = 0.0;
    double midvelocity = 0.0;
    int n = 1;
    for (;;) {
        const SectionGeometry section = section_geometry(w, trial);
        if (section.area < MIN_WETTED_AREA) {
            boogie_printf("Error in initialization of water surface, section %d.\n", w);
            boogie_printf("Increase the downstream water surface or\n");
            boogie_printf("increase the number of cross-sections for\n");
            boogie_printf("calculation of water surface or decrease the\n");
            boogie_printf("Manning's M value(s)\n");
            noruk_exit(ExitStatus::project_data);
        }
        if (criticalw >= section.area && areac > criticalc) {
            // Subcritical flow downstream but no subcritical level here: critical depth. The
            // depth at the trial level, at which the area was found, is scaled towards the
            // critical area; for a rectangular section each iteration takes the geometric
            // mean of the trial depth and the critical depth, and so converges to the latter.
            boogie_printf("Critical level:area,critarea,crossnr=%e %e %d\n", section.area,
                          criticalw, w);
            radius = criticalw / (section.perimeter + TINY);
            velocity = Q / (criticalw + TINY);
            midvelocity = 0.5 * (velocity + velocityc);
            const double midradius = 0.5 * (radius + radiusc);
            slope =
                midvelocity * midvelocity / (mw * mc * std::pow(midradius, SLOPE_EXPONENT) + TINY);
            const double bottom = zc[w][jm][1];
            level = bottom + (trial - bottom) * std::sqrt(criticalw / (section.area + TINY));
            area = criticalw;
        } else {
            radius = section.area / (section.perimeter + TINY);
            velocity = Q / (section.area + TINY);
            midvelocity = 0.5 * (velocity + velocityc);
            const double midradius = 0.5 * (radius + radiusc);
            slope = 0.5 * slope + 0.5 * midvelocity * midvelocity /
                                      (mw * mc * std::pow(midradius, SLOPE_EXPONENT) + TINY);
            level = zc[c][jm][znumber] + slope * distance;
            area = section.area;
        }
        hydraulicradius[w] = radius;
        sectionvelocity[w] = velocity;
        frictionslope[w] = slope;
        for (int j = 1; j <= ynumber; j++) {
            stretch_column(w, j, level);
        }
        // A slope or radius that is no number, or of the wrong sign, cannot carry a surface.
        if (!(radius > 0.0) || !(slope >= 0.0) || !std::isfinite(level)) {
            boogie_printf("Error in initiation of velocities-1\n");
            boogie_printf("Crossnr = %d, grade = %e\n", w, slope);
            boogie_printf("area = %e, midvelo = %e\n", area, midvelocity);
            boogie_printf("Radius = %e, height = %e\n", radius, level);
            set_statustext("Error for v-init     ");
            noruk_exit(ExitStatus::initial_velocity);
        }
        if (std::fabs(level - trial) < initcriterion) {
            break;
        }
        n++;
        if (n >= LEVEL_ITERATIONS) {
            break;
        }
        trial = level;
    }
    if (n >= LEVEL_ITERATIONS - 1) {
        boogie_printf("Non-convergence in initiation of velocities, after %ld iterations\n",
                      static_cast<long>(n));
        boogie_printf("The following values assumed for section %d:\n", w);
        boogie_printf("Crossnr = %d, grade = %e\n", w, slope);
        boogie_printf("Radius = %e, height = %e\n", radius, level);
        boogie_printf("distance = %e\n", distance);
        set_statustext("Warning in initating velocities");
    }
    boogie_printf("Loop1,iter,area,radius,velocity,waterlevel: %ld %e %e %e %e\n",
                  static_cast<long>(n), area, radius, velocity, level);
    c = w;
    levelc = level;
}

// The straight surface of each listed section's slope down to the section below it.
void interpolate_surface(const std::vector<int>& order, double depth) {
    const int jm = middle_point();
    int c = xnumber;
    for (int w : order) {
        if (w == c) {
            continue;
        }
        const double slope = frictionslope[w];
        const double downstreamlevel = zc[c][2][znumber];
        double distance = 0.0;
        for (int i = c - 1; i >= w; i--) {
            distance += plan_distance(i, jm, i + 1, jm);
            frictionslope[i] = slope;
            const double level = downstreamlevel + slope * distance;
            for (int j = 1; j <= ynumber; j++) {
                if (zc[i][j][1] > level) {
                    drypoints++;
                    if (debugmode == 'D') {
                        boogie_printf(
                            "Warning, dry corner at (%d,%d), waterlevel; %lf m, bed: %lf m\n", i, j,
                            level, zc[i][j][1]);
                    }
                }
            }
            lay_section(i, level, depth);
            const SectionGeometry section = section_geometry(i, level);
            store_section(i, section);
            if (debugmode == 'D') {
                boogie_printf("i=%d radius=%e vvelocity=%e area=%e\n", i, hydraulicradius[i],
                              sectionvelocity[i], section.area);
            }
            boogie_printf("Waterlevel = %lf meters for cross-section i = %d\n", level, i);
        }
        c = w;
    }
}

// One water-surface pass on the current bed, ending with the metric of the laid grid.
void lay_water_surface(double depth) {
    require_boogie();
    drypoints = 0;

    // The outlet takes the given level.
    lay_section(xnumber, waterlevel, depth);
    store_section(xnumber, section_geometry(xnumber, waterlevel));

    const std::vector<int> order = listed_sections();
    int c = xnumber;
    double levelc = zc[xnumber][2][znumber];
    for (int w : order) {
        backwater_section(w, c, levelc);
    }
    interpolate_surface(order, depth);

    boogie_printf("Before calling metric\n");
    flowroutines.metric();
}

// Height (m) of the centre of cell k above the bottom of its column, from its four corners.
double centre_height(int i, int j, int k) {
    const int ci[4] = {i, i - 1, i, i - 1};
    const int cj[4] = {j, j, j - 1, j - 1};
    double below = 0.0;
    double within = 0.0;
    for (int n = 0; n < 4; n++) {
        const double* z = zc[ci[n]][cj[n]];
        below += z[k - 1] - z[1];
        within += z[k] - z[k - 1];
    }
    return 0.25 * below + 0.125 * within;
}

// Log-law velocities of cell row i scaled so that the row carries its section velocity.
void loglaw_row(int i) {
    const double shear = 0.25 * WATER_DENSITY * GRAVITY *
                         (hydraulicradius[i] + hydraulicradius[i - 1]) *
                         (frictionslope[i] + frictionslope[i - 1]); // N/m2
    const double ustar = std::sqrt(shear / WATER_DENSITY);
    if (debugmode == 'D') {
        boogie_printf("Shear = %e for i = %d\n", shear, i);
    }
    double ks = std::pow(STRICKLER / manning[i], 6.0);
    ks = std::clamp(ks, MIN_ROUGHNESS, MAX_ROUGHNESS);
    ks = std::min(ks, 0.5 * hydraulicradius[i]);

    double facesum = 0.0;
    double fluxsum = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        const double depth = cells_depth(i, j);
        if (depth <= 0.0) {
            boogie_printf(" Error in geometry, island\n");
            boogie_printf(" Cell i=%d, j=%d, depth=%lf meters.\n", i, j, depth);
            boogie_printf(" This error may occur if you don't have any G 3 data set in the "
                          "control file\n");
            boogie_printf(" It may also occur if the water level is below or at the bed\n");
            set_statustext(" Error in geometry, island");
            noruk_exit(ExitStatus::file_access);
        }
        // sqrt(g h S) of the column against sqrt(g R S) of the section.
        const double columnustar = ustar * std::sqrt(depth / (hydraulicradius[i] + TINY));
        for (int k = 2; k <= znumber; k++) {
            const double height = centre_height(i, j, k);
            const double loglaw = std::max(std::log(30.0 * height / ks), MIN_LOGLAW);
            const double u = columnustar / KARMAN * loglaw;
            xvel[i][j][k] = u;
            const double face = 0.5 * (areai[i - 1][j][k] + areai[i][j][k]);
            facesum += face;
            fluxsum += face * u;
        }
    }
    // Still water (no discharge, no slope) has no profile to scale: the row takes the section
    // velocity as it stands.
    double correction = 1.0;
    if (fluxsum > 0.0) {
        correction = sectionvelocity[i] * facesum / fluxsum;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] *= correction;
            }
        }
    } else {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] = sectionvelocity[i];
            }
        }
    }
    boogie_printf(" i=%d, v=%e, rad=%e, korr=%e, wl. = %lf\n", i, sectionvelocity[i],
                  hydraulicradius[i], correction, zc[i][ynumber / 2][znumber]);
    set_valuetext("i=%d,rad=%6.3f,v=%6.3f", i, hydraulicradius[i], sectionvelocity[i]);
}

// Eddy viscosity and bed shear of cell row i from its shear velocity sqrt(g R S).
void viscosity_row(int i) {
    const double ustar = std::sqrt(GRAVITY * hydraulicradius[i] * frictionslope[i]);
    for (int j = 2; j <= ynumber; j++) {
        const double depth = cells_depth(i, j);
        double height = halfdz[i][j][2]; // of the cell centre above the bed
        for (int k = 2; k <= znumber; k++) {
            const double share = height / (depth + TINY);
            double nu = 0.11 * ustar * depth;
            if (share <= 0.3) {
                nu *= 3.333 * share;
            }
            turbvisc[i][j][k] = nu;
            if (height <= 1e-7) {
                boogie_printf("error in sixth loop initial-v:\n");
                boogie_printf("i=%d j=%d k=%d\n", i, j, k);
                noruk_exit(ExitStatus::initial_velocity);
            }
            height += halfdz[i][j][k] + halfdz[i][j][k + 1];
        }
        bedshear[i][j] = WATER_DENSITY * GRAVITY * hydraulicradius[i] * frictionslope[i];
    }
}

// Friction slope of cell i by Manning-Strickler, V = M R^(2/3) S^(1/2), with the cell's own
// number. A section without radius has no slope: the test of the cell sections stops the run on
// it.
void cell_slope(int i) {
    const double conveyance = std::pow(hydraulicradius[i], CELL_EXPONENT) * manning[i];
    frictionslope[i] =
        conveyance > 0.0 ? std::pow(sectionvelocity[i] / conveyance, 2.0) : std::nan("");
    if (debugmode == 'D') {
        boogie_printf("i=%d V=%e rad=%e grad=%e\n", i, sectionvelocity[i], hydraulicradius[i],
                      frictionslope[i]);
    }
}

} // namespace

void clear_lowerings() {
    lowerings.clear();
}

double laid_bed(int i, int j) {
    if (grid_point_index(i, j) < lowerings.size()) {
        const Lowering& lowering = lowerings[grid_point_index(i, j)];
        // A level that the user has moved since is the bed he gave.
        if (!std::isnan(lowering.bed) && zc[i][j][1] == lowering.level) {
            return lowering.bed;
        }
    }
    return zc[i][j][1];
}

void initial_velocity() {
    require_boogie();
    check_listed_sections();
    const double unset = std::numeric_limits<double>::quiet_NaN();
    lowerings.assign(grid_point_index(xnumber + 1, 0), Lowering{unset, unset});
    const double depth = minimum_depth();
    set_statustext("Initializing flow parameters");
    set_steptext(" Initial - velocity ");
    boogie_printf(" In initial - velocity \n\n");
    mark_dry_columns();

    lay_water_surface(depth);
    // Bed changes of an earlier run move the bed under the surface just laid: the surface is
    // laid again on the changed bed.
    if (loggfil_present()) {
        readloggfil();
        flowroutines.metric();
        lay_water_surface(depth);
    }

    copy_end_columns();
    if (runletter_given('V')) {
        return;
    }
    initial_flowfield();
}

void initial_flowfield() {
    require_boogie();
    boogie_printf("After calling gridchange/metric\n");
    const int X = xnumber;

    sectionvelocity[X + 1] = sectionvelocity[X];
    hydraulicradius[X + 1] = hydraulicradius[X];
    sectionvelocity[0] = sectionvelocity[1];
    hydraulicradius[0] = hydraulicradius[1];

    cell_sections(cell_slope);

    for (int i = 1; i <= X; i++) {
        loglaw_row(i);
    }
    hydraulicradius[X + 1] = hydraulicradius[X];
    frictionslope[X + 1] = frictionslope[X];

    align_inflow_velocity();
    boogie_printf("After fifth loop\n");

    for (int i = 1; i <= X; i++) {
        viscosity_row(i);
    }
    clear_start_components();
    align_start_velocity();

    if (drypoints > 0) {
        boogie_printf("\nWarning: Number of dry points in the geometry: %d\n", drypoints);
    }
    if (drypoints > 10) {
        boogie_printf("Warning, large number of dry points in the geometry\n");
        boogie_printf("To find which points, use F 1 D in the control file\n");
        boogie_printf("To correct the problem: move the grid boundaries closer to the center of "
                      "\n");
        boogie_printf("the geometry where the water depht is larger. Or use NORUK 2 with "
                      "wetting/drying\n\n");
    }
    boogie_printf("End of initial\n\n");
    set_statustext_done("Initiation terminated ok");
}
