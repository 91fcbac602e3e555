// wqloop: the water-quality time loop of the F 50 components.
//
// Every component c is a passive scalar carried by the flow field that the last water-flow
// computation left behind: the face fluxes flow1..3 (kg/s of water) and, for all components,
// the effective diffusivity of the momentum equations. Per cell of water mass M = rho V (kg)
//     d(M c)/dt + sum over the faces (F c - Gamma A dc/dn) = S_c,
// discretised by finite volumes with the convection scheme of K 6 entry 8 and implicit Euler in
// time (first order):
//     (sum a_nb + M/dt) c_P = sum a_nb c_nb + (M/dt) c_P,old + S_c.
// For a divergence-free flux field sum a_nb is the outflow plus the diffusion of the cell, so
// the discrete equations conserve the mass of every component. The neighbour coefficients are
// assembled once and serve every component and time step; nothing crosses the water surface.
//
// The loop runs no flow and moves no level: the grid, the cell masses M and the old time level
// stay together through every step. A transient flow whose level moves by continuity (F 36 1)
// under a changing discharge leaves fluxes that still fill or drain the cells, a net inflow
// F_in - F_out (kg/s) per cell. sum a_nb then holds the inflow, not the outflow, and the equation
// is the transport in a cell whose water grows by that net inflow,
//     ((M + (F_in - F_out) dt) c_P - M c_P,old) / dt = sum F_in,nb c_nb - F_out c_P,
// so that the water coming in keeps its concentration (a component fed at a uniform value stays
// at it) and, counted on the cells of the grid, the mass changes by the flow through the ends
// less sum c_P (F_in - F_out) dt, the share of the stored water. Taking the outflow into the
// centre coefficient instead would close that count by piling the component up in the cells
// that fill: a tracer fed at 1 reaches 2.4 on the example channel.
//
// The reactions of the Q data sets are terms of S_c (kg/s times concentration), evaluated with
// the concentrations as they stand and renewed at every inner iteration:
//   in every cell                 1: q1 M                  (zero order)
//                                 2: q1 M c_a              (first order; q1 < 0 a decay, 1/s)
//                                 3: q1 M c_a c_b          (second order)
//                                 4: M c_b max(q1 c_a, -q2) (second order whose rate in b
//                                    goes no lower than -q2: a consumption of b by a that
//                                    saturates at q2, 1/s)
//                                 5: rho A q1 (c_a,above - c_a) (a settling flux, q1 > 0 in
//                                    m/s; nothing comes through the water surface; a rising
//                                    one, q1 < 0, is taken from the cell below and does not
//                                    leave through the surface)
//   in the top cell of a column   1001: q1 M    1002: q1 M (q2 - c)  (exchange towards q2)
//                                 1003: q1 M c_a c_b    1004: M c_b max(q1 c_a, -q2)
//                                 1012: q1 M c_a
//   in the bed cell of a column   2001: q1 M    2002: q1 M c_a    2003: q1 M c_a c_b
//                                 2004: M c_b max(q1 c_a, -q2)
// with M the mass of that cell and A the plan area of the column.
//
// The limited kinds keep the second-order term while the consumption it describes is slower
// than q2 c_b; where a is plentiful b is taken at the first-order rate q2 and no faster. Both
// sides of the max are rates in b (1/s) and the limit is a loss, so the limit only slows a
// consumption of b: it never turns it into a gain, and a production (q1 > 0) stays as it is.
//
// A term that is linear in the solved component itself with a negative slope, -s c_P (s > 0,
// kg/s: a decay of c on itself, q1 < 0 in kinds 2, 1012 and 2002 with a = c; a second-order
// loss of c, kinds 3, 4 and their surface and bed forms with a or b = c, at the rate of the
// other concentration; the exchange part -q1 M c of kind 1002 with q1 > 0; what kind 5 on its
// own component takes out through a face), goes into the centre coefficient:
//     (sum a_nb + M/dt + s) c_P = sum a_nb c_nb + (M/dt) c_P,old + rest
// (Patankar 1980, sect. 7.2). Left explicit, the iteration amplifies an error by
// s / (sum a_nb + M/dt) per sweep, which exceeds 1 as soon as the decay over a cell outruns its
// throughflow (steady: k dx / U > 1) and the concentrations run away; implicit, the centre
// coefficient only grows, the converged answer is the same, and a concentration stays between
// the bounds of its neighbours and sources. The centre coefficients thus differ by component
// and are rebuilt with each component's source.
//
// A concentration that is not finite after a time step ends the loop as a diverged flow does:
// the status line, a log line with the component and the cell, and abortflag.
//
// A box of G 17 or G 18 holds its cells at its value: those cells are fixed cells of the
// equation (centre coefficient and source scaled by FIX_COEFF), so that the solution around
// them sees the value in every pass, as a source of the component (or a sink, below the
// concentration that would come). A box on ghost cells (the inflow cross-section) is a boundary
// value and is laid into them. A steady run holds every box, whatever its times; a transient
// run holds a box through the solution of each step whose new time level lies in its window,
// start + 1e-7 <= t <= end: implicit Euler gives the field at the end of the step, and the box
// acts on the time levels it covers, so that its load converges as the step shrinks. A box
// whose window holds the start time 0 also lays the start values of the first step.
//
// A loss that does not scale with the component itself (zero order, q1 < 0 in kinds 1, 1001,
// 2001; or in proportion to other components only: a negative rate in kinds 2, 1012, 2002 with
// a != c, in kinds 3, 1003, 2003 with a, b != c, and kinds 4, 1004, 2004 with a, b != c) takes
// matter while there is some: where it would take more than the cell holds and receives, the
// concentration stops at 0 and so does the loss. Each solver pass is followed by that
// projection onto c >= 0 in the cells such a loss acts on; converged, every cell either keeps a
// positive concentration with the full loss or holds 0 and loses what comes in.
//
// A steady run (time step at most 1e-8 s) has no storage term: it makes InnerIter iterations of
// two solver passes per component. A transient run makes K 1 time steps of InnerIter
// iterations each; the inflow concentrations and the time step follow the time series of
// timei, the monitored values go to timeo and the results are written every P 10 steps. There
// is no residual and no convergence test.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/progress.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* TIMEO = "timeo";
constexpr const char* TIMEO_OPEN_ERROR = "Can not open file 'timeo'\n";
// A box opens this long after its start time, s: a box that starts at 0 acts from the second
// step on.
constexpr double BOX_OPENING = 1.0e-7;
// Solver passes per component and inner iteration.
constexpr int PASSES = 2;

// Water mass of cell (i, j, k), kg: density times the cell volume.
double cellmass(int i, int j, int k) {
    return 2.0 * WATER_DENSITY * planarea[i][j] * halfdz[i][j][k];
}

template <class Body> void each_interior_cell(Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                body(i, j, k);
            }
        }
    }
}

template <class Body> void each_column(Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            body(i, j);
        }
    }
}

// Every entry of a coefficient array, ghosts included.
void clear_cells(double*** field) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            std::fill(field[i][j], field[i][j] + znumber + 2, 0.0);
        }
    }
}

[[noreturn]] void timeo_failure() {
    if (!boogie_printf("%s", TIMEO_OPEN_ERROR)) {
        boogie_open_failure();
    }
    noruk_exit(ExitStatus::file_access);
}

// The centre coefficient of cell (i, j, k) without reactions: the sum of its neighbour
// coefficients (second neighbours too in the 13-point form) plus, with a time step dt > 0, the
// storage M / dt, so that a uniform field without sources stays uniform.
double centre_coefficient(int i, int j, int k, bool thirteen, double dt) {
    double sum = ae[i][j][k] + aw[i][j][k] + an[i][j][k] + as[i][j][k] + at[i][j][k] + ab[i][j][k];
    if (thirteen) {
        sum +=
            aee[i][j][k] + aww[i][j][k] + ann[i][j][k] + ass[i][j][k] + att[i][j][k] + abb[i][j][k];
    }
    if (dt > 0.0) {
        sum += cellmass(i, j, k) / dt;
    }
    return sum;
}

// The convection-diffusion coefficients shared by every component: the face fluxes of the
// flow (laid here when no flow computation has run) and the diffusivity of the momentum
// equations. A depth-averaged flow leaves its fluxes at level 0: the levels and their fluxes
// are laid from it, so that the components travel with the discharge of the depth-averaged
// flow.
void shared_coefficients() {
    equation = EQ_U;
    flowroutines.sinit();
    if (fluxinit == 0) {
        flowroutines.sbound();
        flowroutines.rhiechow();
    } else if (twodim != 0 || depthaveragedflow != 0) {
        lay_levels2d();
    }
    fluxinit = 1;
    flowroutines.diffusivity();
    clear_cells(wap);
    simtime = 0.0;
    equation = EQ_WQ;
    scheme_coefficients(EQ_WQ);
    // Nothing crosses the water surface.
    each_column([](int i, int j) { at[i][j][znumber] = 0.0; });
}

// A box names a component of the run; one that does not is reported once per run and left out
// (its component would lie beyond wqconc).
bool box_component(const WqsourceRecord& box) {
    return box.component >= 0 && box.component < nwq;
}

void report_foreign_boxes() {
    for (int n = 0; n < std::min(WqsourceNo, WQSOURCE_RECORDS); n++) {
        const WqsourceRecord& box = Wqsource[n];
        if (box.component >= nwq) {
            boogie_printf("Water-quality box %d (G 17/G 18) names component %d, but F 50 gives "
                          "%d components: the box is not laid\n",
                          n + 1, box.component, nwq);
        }
    }
}

// A reaction names the component whose equation it enters; one beyond the components of the
// run enters none, and the user is told so once per run.
void report_foreign_reactions() {
    for (int r = 0; r < std::min(WqdataNo, WQDATA_RECORDS); r++) {
        const WqdataRecord& record = Wqdata[r];
        if (record.component >= nwq) {
            notice("Water-quality reaction Q %d %d names component %d, but F 50 gives %d "
                   "components: the reaction is not applied",
                   record.type, record.component, record.component, nwq);
        }
    }
}

void lay_box(const WqsourceRecord& box) {
    double*** c = wqconc[box.component];
    for (int i = box.i1; i <= box.i2; i++) {
        for (int j = box.j1; j <= box.j2; j++) {
            for (int k = box.k1; k <= box.k2; k++) {
                c[i][j][k] = box.value;
            }
        }
    }
}

// A box acts at time level t (s) when its window holds t; every box acts in a steady run.
bool box_acts(const WqsourceRecord& box, bool transient, double t) {
    return box_component(box) &&
           (!transient || (box.starttime + BOX_OPENING <= t && t <= box.endtime));
}

// Every box that acts at the simulated time.
void lay_boxes(bool transient) {
    for (int n = 0; n < std::min(WqsourceNo, WQSOURCE_RECORDS); n++) {
        if (box_acts(Wqsource[n], transient, simtime)) {
            lay_box(Wqsource[n]);
        }
    }
}

// The interior cells of the boxes of component c that act at the simulated time become fixed
// cells at the box value: c_P = value whatever the neighbours. A later box overwrites an
// earlier one where they overlap, as laying them does.
void hold_boxes(int c, bool transient) {
    for (int n = 0; n < std::min(WqsourceNo, WQSOURCE_RECORDS); n++) {
        const WqsourceRecord& box = Wqsource[n];
        if (box.component != c || !box_acts(box, transient, simtime)) {
            continue;
        }
        for (int i = std::max(box.i1, 2); i <= std::min(box.i2, xnumber); i++) {
            for (int j = std::max(box.j1, 2); j <= std::min(box.j2, ynumber); j++) {
                for (int k = std::max(box.k1, 2); k <= std::min(box.k2, znumber); k++) {
                    wap[i][j][k] = FIX_COEFF;
                    source[i][j][k] = FIX_COEFF * box.value;
                }
            }
        }
    }
}

// The previous time level of every component, ghost cells included.
void store_old_level() {
    for (int c = 0; c < nwq; c++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                std::copy(wqconc[c][i][j], wqconc[c][i][j] + znumber + 2, wqconcold[c][i][j]);
            }
        }
    }
}

// The inflow concentrations, and the time step when the rows carry one, from the row of the
// time series that holds the simulated time. A row without a positive time step keeps the
// step that runs: a step of 0 s would make the storage term infinite.
void time_series() {
    if (!series_rows() || timeiwqcount <= 0) {
        return;
    }
    // The components' concentrations are those of the M rows, the time step that of the J and
    // M rows: the I rows between them carry sediment sizes in the same slots.
    const int row = series_row(simtime, RowKind::quality).reached;
    const int steprow = series_row(simtime, RowKind::step).reached;
    if (timeisteps == 1 && timeistep[steprow] > 0.0) {
        timestep = timeistep[steprow];
    }
    // The second-order schemes reach two cells upstream: the ghost cross-section 0 too.
    const bool second = scheme[EQ_WQ] == 1 || scheme[EQ_WQ] == 3;
    for (int c = 0; c < nwq; c++) {
        const double inflow = timeiconc[row][c];
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                wqconc[c][1][j][k] = inflow;
                if (second) {
                    wqconc[c][0][j][k] = inflow;
                }
            }
        }
    }
}

// Volume-weighted mean of component n over the cells of cross-section i, height-weighted over
// the column (i, j) with `column`; 0 where the cells hold no water.
double weighted_mean(int n, int i, int j, bool column) {
    double weighted = 0.0;
    double weights = 0.0;
    const int jfirst = column ? j : 2;
    const int jlast = column ? j : ynumber;
    for (int q = jfirst; q <= jlast; q++) {
        for (int k = 2; k <= znumber; k++) {
            const double w = column ? halfdz[i][q][k] : halfdz[i][q][k] * planarea[i][q];
            weighted += wqconc[n][i][q][k] * w;
            weights += w;
        }
    }
    return weights > 0.0 ? weighted / weights : 0.0;
}

// One line of timeo: the time and the values of the water-quality points of the set that holds
// it; the points of the other computations are left out.
void component_timeo_line() {
    const MonitorSet& set = current_monitor_set();
    if (!timeo_line_wanted(set, true)) {
        return;
    }
    FILE* timeo = std::fopen(TIMEO, "a");
    if (timeo == nullptr) {
        timeo_failure();
    }
    std::fprintf(timeo, "%10.4e ", simtime);
    for (int p = 0; p < std::min(set.npoints, MONITOR_POINTS); p++) {
        const int n = set.index[p];
        const int i = set.ipos[p];
        const int j = set.jpos[p];
        if (wqconc == nullptr || n < 0 || n >= nwq) {
            continue;
        }
        switch (set.letter[p]) {
        case 'q':
            std::fprintf(timeo, "%10.6e ", wqconc[n][i][j][set.kpos[p]]);
            break;
        case 'Q':
            std::fprintf(timeo, "%10.6e ", weighted_mean(n, i, j, false));
            break;
        case 'L':
            std::fprintf(timeo, "%10.6e ", weighted_mean(n, i, j, true));
            break;
        default:
            break;
        }
    }
    std::fprintf(timeo, "\n");
    std::fclose(timeo);
}

void create_timeo() {
    if (!begin_timeo()) {
        timeo_failure();
    }
}

// ---- The equation of one component ----

double concentration(int n, int i, int j, int k) {
    return wqconc[n][i][j][k];
}

// A reaction term of one cell as rest - sink * c_P: rest (kg/s times concentration) goes into
// source, sink (kg/s, >= 0) into the centre coefficient of the component being solved.
struct Reaction {
    double rest;
    double sink;
};

// A term of first order in component x at the rate `rate` (1/s), rate M c_x: a loss of the
// solved component on itself is a sink.
Reaction first_order_in(const WqdataRecord& r, int x, double rate, double mass, int i, int j,
                        int k) {
    if (x == r.component && rate < 0.0) {
        return {0.0, -rate * mass};
    }
    return {rate * mass * concentration(x, i, j, k), 0.0};
}

// First-order term q1 M c_a.
Reaction first_order(const WqdataRecord& r, double mass, int i, int j, int k) {
    return first_order_in(r, r.a, r.q1, mass, i, j, k);
}

// Second-order term q1 M c_a c_b, first order in b at the rate q1 c_a (or in a at the rate
// q1 c_b when a is the solved component): its loss of the solved component is a sink.
Reaction second_order(const WqdataRecord& r, double mass, int i, int j, int k) {
    if (r.b == r.component) {
        return first_order_in(r, r.b, r.q1 * concentration(r.a, i, j, k), mass, i, j, k);
    }
    return first_order_in(r, r.a, r.q1 * concentration(r.b, i, j, k), mass, i, j, k);
}

// Limited second-order term M c_b max(q1 c_a, -q2): the second-order term while its rate in b
// is above -q2, else the loss of b at the largest rate q2 (the reader refuses a negative q2).
Reaction limited_second_order(const WqdataRecord& r, double mass, int i, int j, int k) {
    if (r.q1 * concentration(r.a, i, j, k) > -r.q2) {
        return second_order(r, mass, i, j, k);
    }
    return first_order_in(r, r.b, -r.q2, mass, i, j, k);
}

// Reaction of a record of the top cell (i, j, znumber) or of the bed cell (i, j, 2).
Reaction boundary_term(const WqdataRecord& r, int i, int j, int k) {
    const double mass = cellmass(i, j, k);
    switch (r.type) {
    case 1001:
    case 2001:
        return {r.q1 * mass, 0.0};
    case 1002:
        // Exchange towards q2 at the rate q1 (1/s): q1 M q2 - q1 M c, whose second part is a
        // sink of c when q1 > 0.
        if (r.q1 > 0.0) {
            return {r.q1 * mass * r.q2, r.q1 * mass};
        }
        return {r.q1 * mass * (r.q2 - concentration(r.component, i, j, k)), 0.0};
    case 1012:
    case 2002:
        return first_order(r, mass, i, j, k);
    case 1003:
    case 2003:
        return second_order(r, mass, i, j, k);
    case 1004:
    case 2004:
        return limited_second_order(r, mass, i, j, k);
    default:
        return {0.0, 0.0};
    }
}

// The vertical flux q1 c_a (q1 in m/s, positive downward) through the bottom and top faces of
// cell (i, j, k), each face taking the concentration of the cell the flux comes from (upwind):
// a settling flux brings c_a down from the cell above and takes the cell's own through its
// bottom face, through the bed too, where the matter leaves the water; a rising one (q1 < 0)
// brings it up from the cell below and takes the cell's own through its top face, but not
// through the water surface: floating matter gathers in the top cell. Nothing comes in through
// the surface or the bed. The faces inside the column pass on what they take, so a column
// gains or loses only through the bed. What a component moving by itself takes out of the
// cell is a sink.
Reaction vertical_flux(const WqdataRecord& r, int i, int j, int k) {
    const double conductance = WATER_DENSITY * planarea[i][j] * std::fabs(r.q1); // kg/s
    const bool settling = r.q1 > 0.0;
    const int from = settling ? k + 1 : k - 1;
    const bool comes = settling ? k < znumber : k > 2;
    const bool leaves = settling || k < znumber;
    const double inflow = comes ? conductance * concentration(r.a, i, j, from) : 0.0;
    if (!leaves) {
        return {inflow, 0.0};
    }
    if (r.a == r.component) {
        return {inflow, conductance};
    }
    return {inflow - conductance * concentration(r.a, i, j, k), 0.0};
}

// Reaction of a record of every cell.
Reaction volume_term(const WqdataRecord& r, int i, int j, int k) {
    const double mass = cellmass(i, j, k);
    switch (r.type) {
    case 1:
        return {r.q1 * mass, 0.0};
    case 2:
        return first_order(r, mass, i, j, k);
    case 3:
        return second_order(r, mass, i, j, k);
    case 4:
        return limited_second_order(r, mass, i, j, k);
    case 5:
        return vertical_flux(r, i, j, k);
    default:
        return {0.0, 0.0};
    }
}

bool surface_kind(int type) {
    return type > 1000 && type < 2000;
}

bool bed_kind(int type) {
    return type > 2000 && type < 3000;
}

// The equation of component c: source holds the storage of the previous time level (transient
// runs) and the reactions of its Q records in table order, wap the centre coefficient with the
// storage of the time step dt and the sinks of c on itself. One pass over the cells takes
// every record of the component, so that a component with many reactions still reads and
// writes each cell once.
void component_equation(int c, bool transient, double dt) {
    int records[WQDATA_RECORDS]; // the records of component c, in table order
    int count = 0;
    for (int r = 0; r < std::min(WqdataNo, WQDATA_RECORDS); r++) {
        if (Wqdata[r].component == c) {
            records[count++] = r;
        }
    }
    clear_cells(source);
    const bool thirteen = thirteenpoint(EQ_WQ);
    each_interior_cell([c, transient, dt, thirteen, &records, count](int i, int j, int k) {
        // kg/s times concentration
        double cellsource = transient ? cellmass(i, j, k) / timestep * wqconcold[c][i][j][k] : 0.0;
        double sink = 0.0; // kg/s
        for (int n = 0; n < count; n++) {
            const WqdataRecord& record = Wqdata[records[n]];
            Reaction reaction{0.0, 0.0};
            if (surface_kind(record.type)) {
                reaction = k == znumber ? boundary_term(record, i, j, k) : reaction;
            } else if (bed_kind(record.type)) {
                reaction = k == 2 ? boundary_term(record, i, j, k) : reaction;
            } else {
                reaction = volume_term(record, i, j, k);
            }
            cellsource += reaction.rest;
            sink += reaction.sink;
        }
        source[i][j][k] = cellsource;
        wap[i][j][k] = centre_coefficient(i, j, k, thirteen, dt) + sink;
    });
    hold_boxes(c, transient);
    // The point solver divides by the centre coefficients.
    if (point_gauss_seidel()) {
        inverse_centre();
    }
}

// The first concentration that is not finite: the flow reports it as divergence. False when
// every interior cell of every component holds a number.
bool diverged_component() {
    for (int c = 0; c < nwq; c++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const double value = wqconc[c][i][j][k];
                    if (!std::isfinite(value)) {
                        calculation_failed("Water quality diverged: non-finite concentration %g "
                                           "of component %d%s%s in cell (%d, %d, %d)\n",
                                           value, c, wqname[c][0] != '\0' ? " " : "", wqname[c], i,
                                           j, k);
                        set_statustext("Water quality diverged: component %d", c);
                        set_endingtext("Water quality diverged: concentration %g of component "
                                       "%d%s%s in cell (%d, %d, %d)",
                                       value, c, wqname[c][0] != '\0' ? " " : "", wqname[c], i, j,
                                       k);
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// The levels of the cells of a column on which a loss of component c acts that does not scale
// with c: none (first > last), the top cell, the bed cell or every cell.
struct LossLevels {
    int first;
    int last;
};

LossLevels zero_order_loss_levels(int c) {
    LossLevels levels{znumber + 1, 1};
    auto cover = [&levels](int first, int last) {
        levels.first = std::min(levels.first, first);
        levels.last = std::max(levels.last, last);
    };
    for (int r = 0; r < std::min(WqdataNo, WQDATA_RECORDS); r++) {
        const WqdataRecord& record = Wqdata[r];
        if (record.component != c || !(record.q1 < 0.0)) {
            continue;
        }
        // Kinds of every cell, of the top cell and of the bed cell.
        const int family = record.type % 1000;
        const int where = record.type / 1000;
        const bool fixed = family == 1;
        const bool others = (family == 2 || family == 12) && record.a != c;
        const bool othertwo = (family == 3 || family == 4) && record.a != c && record.b != c;
        // 1002 is the exchange through the surface, 12 the first order of the top cell only.
        const bool kind = (where == 0 && family <= 4) || (where == 1 && family != 2) ||
                          (where == 2 && family <= 4);
        if (!(fixed || others || othertwo) || !kind) {
            continue;
        }
        if (where == 0) {
            cover(2, znumber);
        } else if (where == 1) {
            cover(znumber, znumber);
        } else {
            cover(2, 2);
        }
    }
    return levels;
}

// Where such a loss has taken more than there was, the loss stops: the concentration is 0,
// what comes into the cell is what the loss takes. A cell held by a box keeps its value.
// Returns the number of cells held at 0.
long stop_exhausted_loss(int c, LossLevels levels) {
    long exhausted = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = std::max(levels.first, 2); k <= std::min(levels.last, znumber); k++) {
                if (wqconc[c][i][j][k] < 0.0 && wap[i][j][k] < FIXED_WAP) {
                    wqconc[c][i][j][k] = 0.0;
                    exhausted++;
                }
            }
        }
    }
    return exhausted;
}

// Two passes of block correction (K 5 = 1) and one solver call on the field of component c,
// each pass ending where a loss has used the component up. Returns the number of such cells
// after the last pass.
long solve_component(int c) {
    double*** const before = f;
    f = wqconc[c];
    const bool thirteen = thirteenpoint(EQ_WQ);
    const LossLevels levels = zero_order_loss_levels(c);
    long exhausted = 0;
    for (int pass = 0; pass < PASSES; pass++) {
        if (blockcorr[EQ_WQ + c] == 1) {
            flowroutines.BlockCorrection();
        }
        solver_call(thirteen);
        exhausted = stop_exhausted_loss(c, levels);
    }
    f = before;
    return exhausted;
}

// Names, once per run, each component that a loss has used up somewhere at the end of the
// loop, with the number of cells.
void report_exhausted_losses(const long* exhausted) {
    for (int c = 0; c < nwq; c++) {
        if (exhausted[c] > 0) {
            boogie_printf("Water-quality component %d%s%s: a loss that does not scale with it has "
                          "used it up in %ld cells: there the loss stops and the concentration "
                          "stays 0\n",
                          c, wqname[c][0] != '\0' ? " " : "", wqname[c], exhausted[c]);
        }
    }
}

// The steps that open a transient time step s, before its solution. A box that acts at the
// time of the opening lays the value the step starts from (at later steps it was held there
// by the step before).
void open_transient_step(long s) {
    lay_boxes(true);
    store_old_level();
    time_series();
    simtime += timestep;
    if (resultnumbering > 0 && is_multiple(s, resultnumbering)) {
        flowroutines.writeres();
    }
}

} // namespace

void wqloop() {
    if (!boogie_printf("Started components\n")) {
        boogie_open_failure();
    }
    const bool transient = run_is_transient();
    // A run made transient after the allocation (a changed time step) lacks the old level.
    if (transient && nwq > 0 && wqconcold == nullptr) {
        flowroutines.initial_arrays();
    }
    shared_coefficients();
    report_foreign_boxes();
    report_foreign_reactions();
    if (!transient) {
        lay_boxes(false);
    }
    if (transient && ntimeo > 0) {
        create_timeo();
    }

    const long steps = transient ? MaxIter : 1;
    long exhausted[WQ_NAMES] = {}; // cells where a loss used the component up, per component
    // A transient run counts its time steps against K 1, a steady one its iterations against
    // the second value of F 33.
    ProgressScope progress(transient ? steps : InnerIter, transient, transient ? "K 1" : "F 33");
    for (long s = 0; s < steps; s++) {
        if (transient) {
            progress.step(s);
            open_transient_step(s);
        }
        // The storage of the centre coefficients follows the time step of this step.
        const double storagestep = transient ? timestep : 0.0;
        for (int n = 0; n < InnerIter; n++) {
            if (!transient) {
                progress.step(n);
            }
            for (int c = 0; c < nwq; c++) {
                set_statustext("Loop0 %ld %d %d", s, n, c);
                equation = EQ_WQ + c;
                component_equation(c, transient, storagestep);
                exhausted[c] = solve_component(c);
            }
        }
        if (diverged_component()) {
            return;
        }
        progress.step(transient ? s + 1 : InnerIter);
        // A timeo line holds the values the step has just computed, with the time they belong
        // to. The interval counts the steps of this loop: the flow's iteration count, which
        // the loop never advances, would give the same answer at every step.
        if (transient && ntimeo > 0 && is_multiple(s + 1, timeointerval) &&
            simtime >= monitorsets[0].tstart) {
            component_timeo_line();
        }
    }
    report_exhausted_losses(exhausted);
    if (transient) {
        set_endingtext("Water quality done: %ld time steps of %d iterations, %g s simulated", steps,
                       InnerIter, simtime);
    } else {
        set_endingtext("Water quality done: %d iterations towards the steady field", InnerIter);
    }
}
