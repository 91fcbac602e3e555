// Sediment balance, time series and run log of the bed-change loop of F 37 = 2.
//
// Per size n the loop keeps, in m3 of sediment without water:
//   In, Out      inflow through the inflow ghost faces and outflow through the last interior
//                cross-section since the start, dt 0.001 sum(flow1 c) per step (flow1 in kg/s
//                of water, c the volume fraction of the cell upstream of the face);
//   dActive,     change of the volume in the active and the inactive bed layer since the start,
//   dInactive    sum of fraction x thickness x solid fraction (F 26) x plan area;
//   Susp         volume in suspension, sum of c x cell volume.
// Conservation of sediment says In - Out = dActive + dInactive + (Susp - Susp0) per size; the
// breakdown line prints the defect of that balance. The totals are in m3 of bed, with pores
// (sediment volumes divided by the solid fraction): In, Out and the suspension against the bed
// change of the step (the column changes of the bed-composition routine times plan area) and
// the movement of the bed levels since the initial bed; ContDef = Out - In + SuspCh + BedCh is
// the defect of the step, MoveDef = BedCh - BedMove that of the grid move. With the
// morphological factor F 39 the bed changes F 39 times what the water exchanged with it, and
// the defects book 1 / F 39 of the bed and layer changes.
//
// The flux surfaces of G 21 sum c x water flux through their faces, reported times the
// specific gravity of the grains as a sediment mass flux in kg/s. Every log block is formatted
// first and appended in one write; a log that cannot be opened ends the run with code -3.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "results/results.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

constexpr double REPORTED_BEDMOVE = 1e-5; // m: smaller column changes are not listed at the end
constexpr const char* TIMEO = "timeo";
constexpr const char* TIMEO_OPEN_ERROR = "cannot open file 'timeo' \n";
constexpr const char* BEDFRAC = "bedfrac.new";
constexpr const char* BEDFRAC_OPEN_ERROR = "cannot open file 'bedfrac.new' ";

SedimentBalance balance{};

// A block of log lines, formatted first and appended in one write.
class LogBlock {
  public:
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    void write() {
        if (!boogie_printf("%s", text.c_str())) {
            boogie_open_failure();
        }
        text.clear();
    }

  private:
    std::string text;
};

// Volume (m3 of sediment) of size n in one bed layer over the bed columns that hold water.
double layer_volume(double*** layer, int n) {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][BED_CELL] == 1) {
                volume += layer[n][i][j] * activelayer * layer[0][i][j] * planarea[i][j];
            }
        }
    }
    return volume;
}

// Suspended volume (m3 of sediment) of size n.
double suspended_volume(int n) {
    return suspended_sediment_volume(n, xnumber);
}

// Sediment volume flux (m3/s) of size n through the i-faces of grid line `section`, with the
// concentration of cell `cell` upstream of it.
double section_sediment_flux(int n, int section, int cell) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            flux += flow1[section][j][k] * conc[n][cell][j][k];
        }
    }
    return MASS_TO_VOLUME * flux;
}

// Mean rise of the four corner bed levels of column (i, j) above the initial bed, m.
double column_movement(int i, int j) {
    double rise = 0.0;
    for (int p = i - 1; p <= i; p++) {
        for (int q = j - 1; q <= j; q++) {
            rise += zc[p][q][0] - bedlevels[0][p][q];
        }
    }
    return 0.25 * rise;
}

// Water mass flux (kg/s) times concentration through the faces of one G 21 surface, size n.
double surface_flux(const FluxsurfaceRecord& s, int n) {
    double*** c = conc[n];
    const int p = s.position;
    double flux = 0.0;
    for (int a = s.a1; a <= s.a2; a++) {
        for (int b = s.b1; b <= s.b2; b++) {
            switch (s.side) {
            case 1:
                flux += c[p][a][b] * flow1[p][a][b];
                break;
            case -1:
                flux += c[p][a][b] * flow1[p - 1][a][b];
                break;
            case 2:
                flux += c[a][p][b] * flow2[a][p][b];
                break;
            case -2:
                flux += c[a][p][b] * flow2[a][p - 1][b];
                break;
            case 3:
                flux += c[a][b][p] * flow3[a][b][p];
                break;
            case -3:
                flux += c[a][b][p] * flow3[a][b][p - 1];
                break;
            default:
                break;
            }
        }
    }
    return flux;
}

// The output set of timeo that covers the simulated time (open bounds), or none.
const MonitorSet* timeo_set() {
    for (int s = 0; s < std::min(ntimeo, MONITOR_SETS); s++) {
        if (monitorsets[s].tstart < simtime && simtime < monitorsets[s].tend) {
            return &monitorsets[s];
        }
    }
    return nullptr;
}

// The variables that a timeo line of the sediment loop reports.
bool sediment_letter(char letter) {
    for (const char* l = "cdekpuvwz"; *l != '\0'; l++) {
        if (*l == letter) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void timeo_failure() {
    if (!boogie_printf("%s", TIMEO_OPEN_ERROR)) {
        boogie_open_failure();
    }
    noruk_exit(ExitStatus::file_access);
}

} // namespace

const SedimentBalance& sediment_balance() {
    return balance;
}

void sedbalance_start() {
    balance = SedimentBalance{};
    balance.outflowsection = xnumber;
    double total = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        balance.Susp0[n] = suspended_volume(n);
        total += balance.Susp0[n];
    }
    balance.Susp0Total = total / activelayer;
    balance.SuspTotal = balance.Susp0Total;
    log_start_suspension(balance.Susp0, balance.Susp0Total);
}

void log_start_suspension(const double* persize, double total) {
    LogBlock log;
    log.add("Suspended at the start: %le (m3, incl. water); by size (m3, no water):", total);
    for (int n = 1; n <= nsizes; n++) {
        log.add(" %le", persize[n]);
    }
    log.add("\n");
    log.write();
}

void sedbalance_layers() {
    for (int n = 1; n <= nsizes; n++) {
        balance.Active0[n] = layer_volume(BSedDistrib, n);
        balance.Inactive0[n] = layer_volume(InactiveDistrib, n);
    }
}

void sedbalance_fluxes() {
    SedimentBalance& b = balance;
    b.outflowsection = std::min(b.outflowsection, xnumber);
    const int io = b.outflowsection;
    for (int n = 1; n <= nsizes; n++) {
        b.In[n] += timestep * section_sediment_flux(n, 1, 1);
        b.Out[n] += timestep * section_sediment_flux(n, io, io);
    }
}

void sedbalance_step() {
    SedimentBalance& b = balance;
    double in = 0.0;
    double out = 0.0;
    double suspended = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        b.Susp[n] = suspended_volume(n);
        b.dActive[n] = layer_volume(BSedDistrib, n) - b.Active0[n];
        b.dInactive[n] = layer_volume(InactiveDistrib, n) - b.Inactive0[n];
        in += b.In[n];
        out += b.Out[n];
        suspended += b.Susp[n];
    }
    const double sinbefore = b.Sin;
    const double soutbefore = b.Sout;
    const double suspbefore = b.SuspTotal;
    b.Sin = in / activelayer;
    b.Sout = out / activelayer;
    b.SuspTotal = suspended / activelayer;
    b.dIn = b.Sin - sinbefore;
    b.dOut = b.Sout - soutbefore;
    b.dSusp = b.SuspTotal - suspbefore;

    const double movedbefore = b.BedMoveTotal;
    b.BedMoveTotal = 0.0;
    b.BedCh = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][BED_CELL] == 1) {
                b.BedMoveTotal += planarea[i][j] * column_movement(i, j);
                b.BedCh += BedMoveSize[0][i][j] * planarea[i][j];
            }
        }
    }
    b.BedChSum += b.BedCh;
    b.BedMoveStep = b.BedMoveTotal - movedbefore;

    for (int s = 0; s < std::min(FluxsurfaceNo, FLUXSURFACE_RECORDS); s++) {
        Fluxsurface[s].flux = 0.0;
        for (int n = 1; n <= nsizes; n++) {
            Fluxsurface[s].flux += surface_flux(Fluxsurface[s], n);
        }
    }
}

void sedbalance_log() {
    const SedimentBalance& b = balance;
    LogBlock log;
    log.add("Time: %lf seconds\n", simtime);
    log.add("%d Sedim. continuity: In, Out, SuspCh, BedCh., BedMove, ContDef., MoveDef: (m3, "
            "incl. water)\n",
            sedstep);
    // The water exchanged 1 / F 39 of the bed change with the bed (exchanged_share).
    const double share = exchanged_share();
    log.add("Dt:   %le %le %le %le %le %le %le\n", b.dIn, b.dOut, b.dSusp, b.BedCh, b.BedMoveStep,
            b.dOut - b.dIn + b.dSusp + share * b.BedCh, b.BedCh - b.BedMoveStep);
    log.add("Sum: %le %le %le %le %le %le %le\n", b.Sin, b.Sout, b.SuspTotal, b.BedChSum,
            b.BedMoveTotal, b.SuspTotal - b.Susp0Total - b.Sin + b.Sout + share * b.BedChSum,
            b.BedChSum - b.BedMoveTotal);
    log.add("Grain size breakdown: (m3, no water)\n");
    log.add("Size: Inflow  Outflow  LayerActive  LayerInac. Suspended  Defect\n");
    for (int n = 1; n <= nsizes; n++) {
        log.add("%d  %le %le %le %le %le %le\n", n, b.In[n], b.Out[n], b.dActive[n], b.dInactive[n],
                b.Susp[n],
                b.In[n] - share * (b.dActive[n] + b.dInactive[n]) - b.Out[n] - b.Susp[n] +
                    b.Susp0[n]);
    }
    for (int s = 0; s < std::min(FluxsurfaceNo, FLUXSURFACE_RECORDS); s++) {
        log.add("Flux %d = %lf\n", s + 1, Fluxsurface[s].flux * sedgravity);
    }
    log.write();
}

void sedtimeo_create() {
    if (ntimeo <= 0) {
        return;
    }
    if (!begin_timeo()) {
        timeo_failure();
    }
}

void sedtimeo_line() {
    char text[64];
    std::snprintf(text, sizeof text, "%10.4e ", simtime);
    std::string line = text;
    if (const MonitorSet* set = timeo_set()) {
        for (int q = 0; q < std::min(set->npoints, MONITOR_POINTS); q++) {
            double value = 0.0;
            if (sediment_letter(set->letter[q]) &&
                monitored_value(set->letter[q], set->ipos[q], set->jpos[q], set->kpos[q],
                                set->index[q], value)) {
                std::snprintf(text, sizeof text, "%10.6e ", value);
                line += text;
            }
        }
    }
    line += "\n";
    // The line is appended whole or not at all.
    if (!append_complete(TIMEO, line)) {
        timeo_failure();
    }
}

void sedbalance_endlog() {
    LogBlock log;
    double total = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (std::fabs(BedMove[i][j]) > REPORTED_BEDMOVE) {
                log.add("BedMove(%d,%d) = %e meters\n", i, j, BedMove[i][j]);
            }
            total += BedMove[i][j] * planarea[i][j];
        }
    }
    log.add("Time: %lf seconds\n", simtime);
    log.write();
    if (sedimentlooproutines.writeconres() == 0) {
        log.add("Have written conres.t file \n");
    } else {
        log.add("Could not write conres.t file \n");
    }
    log.add("Total change in bed levels: %e qubic meters\n", total);
    log.write();
}

void writebedfrac() {
    const int middle = ynumber / 2 + 1;
    AtomicFile file(BEDFRAC);
    if (!file.is_open()) {
        output_failure(BEDFRAC_OPEN_ERROR, errno);
        noruk_exit(ExitStatus::file_access);
    }
    FILE* out = file.get();
    for (int i = 2; i <= xnumber; i++) {
        std::fprintf(out, "%d %lf", i, xc[i][middle]);
        for (int n = 0; n <= nsizes; n++) {
            std::fprintf(out, " %lf", InactiveDistrib[n][i][middle]);
        }
        std::fprintf(out, "\n");
    }
    if (!file.commit()) {
        output_failure(BEDFRAC_OPEN_ERROR, errno);
        noruk_exit(ExitStatus::file_access);
    }
}
