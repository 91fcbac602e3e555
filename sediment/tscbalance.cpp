// Sediment balance of the transient bed-change loop (F 37 = 1).
//
// A running volume balance of the grid: the sediment that entered through the inflow end and
// left through the outflow end,
//     In_n += 0.001 flow1 dt c_n (summed over the faces of grid line 1),
//     Out_n += 0.001 flow1 dt c_n (grid line X, with the concentration of cross-section X),
// (flow1 is a water mass flux, kg/s; 0.001 makes it a discharge, m3/s), the sediment held in
// suspension, sum 2 A halfdz c_n, and the sediment held in the two bed layers,
// sum t f_n A L (thickness t, fraction f_n, plan area A, sediment fraction L of F 26). While
// sediment is conserved,
//     In_n - Out_n = (suspended now - at the start) + (layers now - at the start),
// and the per-size defect of the report is the difference. The step and cumulative lines
// report in m3 of bed, with its pores (sediment volumes divided by L), beside two measures of
// the bed change: the layer balance, sum dZ A with dZ the column change that the bed-level
// update applies, and the grid itself, the volume between the present bed and the bed at the
// start of the run (each column taking the mean of its four corner points). Their difference
// shows what the grid move did not carry out (limits at the fixed bed or the surface). With the
// morphological factor F 39 the bed and its layers change F 39 times what the water exchanged
// with them: the defects book 1 / F 39 of the layer change.
//
// Columns take part with a fluid bed cell, suspended volumes count every fluid cell. The
// report goes to the log on the steps the loop asks for, with the sediment flux through the
// flux surfaces of G 21.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

TscBalance balance;

bool fluid_column(int i, int j) {
    return celltype[i][j][BED_CELL] == 1;
}

// Sediment volume of size n (m3, no water) in the layer of the given distribution (BSedDistrib
// or InactiveDistrib) over the columns of the balance.
double layer_volume(double*** layer, int n) {
    double volume = 0.0;
    for (int i = 2; i <= balance.X; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (fluid_column(i, j)) {
                volume += layer[n][i][j] * layer[0][i][j] * planarea[i][j] * activelayer;
            }
        }
    }
    return volume;
}

// Suspended sediment volume of size n (m3, no water) in the fluid cells of the balance.
double suspended_volume(int n) {
    return suspended_sediment_volume(n, balance.X);
}

// Sediment volume (m3) that the water carries through the faces of grid line i in one time
// step, with the concentrations of cross-section ic.
double end_volume(int n, int i, int ic) {
    double volume = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            volume += flow1[i][j][k] * timestep * MASS_TO_VOLUME * conc[n][ic][j][k];
        }
    }
    return volume;
}

// Volume (m3) between the present bed and the bed at the start of the run.
double moved_bed_volume() {
    double volume = 0.0;
    for (int i = 2; i <= balance.X; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!fluid_column(i, j)) {
                continue;
            }
            double rise = 0.0;
            for (int p = i - 1; p <= i; p++) {
                for (int q = j - 1; q <= j; q++) {
                    rise += zc[p][q][0] - bedlevels[0][p][q];
                }
            }
            volume += planarea[i][j] * 0.25 * rise;
        }
    }
    return volume;
}

double layer_change_volume() {
    double volume = 0.0;
    for (int i = 2; i <= balance.X; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (fluid_column(i, j)) {
                volume += BedMoveSize[0][i][j] * planarea[i][j];
            }
        }
    }
    return volume;
}

void append(std::string& text, const char* format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    text += line;
}

void report_step() {
    const TscBalance& b = balance;
    std::string text;
    append(text, "Time: %lf seconds\n", simtime);
    append(text,
           "%d Sedim. continuity: In, Out, SuspCh, Bedch., Bedmove, ContDef., MoveDef: (m3, "
           "incl. water)\n",
           sedstep);
    // The water exchanged 1 / F 39 of the bed change with the bed (exchanged_share).
    const double share = exchanged_share();
    append(text, "Dt:   %le %le %le %le %le %le %le\n", b.dIn, b.dOut, b.dSusp, b.BedchStep,
           b.BedmoveStep, b.dOut - b.dIn + b.dSusp + share * b.BedchStep,
           b.BedchStep - b.BedmoveStep);
    append(text, "Sum: %le %le %le %le %le %le %le\n", b.SumIn, b.SumOut, b.SumSusp, b.BedchSum,
           b.BedVol, b.SumSusp - b.SuspInitTotal - b.SumIn + b.SumOut + share * b.BedchSum,
           b.BedchSum - b.BedVol);
    text += "Grain size breakdown: (m3, no water)\n";
    text += "Size: Inflow  Outflow  LayerActive  LayerInac. Suspended  Defect\n";
    for (int n = 1; n <= nsizes; n++) {
        append(text, "%d  %le %le %le %le %le %le\n", n, b.In[n], b.Out[n], b.ActiveNow[n],
               b.InactiveNow[n], b.SuspNow[n],
               b.In[n] - b.Out[n] - b.SuspNow[n] + b.SuspInit[n] -
                   share * (b.ActiveNow[n] + b.InactiveNow[n]));
    }
    for (int m = 0; m < FluxsurfaceNo; m++) {
        append(text, "Flux %d = %lf\n", m + 1, Fluxsurface[m].flux * sedgravity);
    }
    if (!boogie_printf("%s", text.c_str())) {
        boogie_open_failure();
    }
}

} // namespace

const TscBalance& tsc_balance() {
    return balance;
}

void tscbalance_start() {
    balance = TscBalance{};
    balance.X = xnumber;
}

double geometry_volume() {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            volume += planarea[i][j] * cells_depth(i, j);
        }
    }
    return volume;
}

void tscbalance_initial() {
    double suspended = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        balance.ActiveInit[n] = layer_volume(BSedDistrib, n);
        balance.InactiveInit[n] = layer_volume(InactiveDistrib, n);
        balance.SuspInit[n] = suspended_volume(n);
        suspended += balance.SuspInit[n];
    }
    balance.SuspInitTotal = suspended / activelayer;
    balance.PrevSusp = balance.SuspInitTotal;
    log_start_suspension(balance.SuspInit, balance.SuspInitTotal);
}

void tscbalance_fluxes() {
    TscBalance& b = balance;
    b.X = std::min(b.X, xnumber);
    for (int n = 1; n <= nsizes; n++) {
        b.In[n] += end_volume(n, 1, 1);
        b.Out[n] += end_volume(n, b.X, b.X);
    }
}

void tscbalance_step(bool report) {
    TscBalance& b = balance;
    b.X = std::min(b.X, xnumber);
    double in = 0.0;
    double out = 0.0;
    double suspended = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        b.ActiveNow[n] = layer_volume(BSedDistrib, n) - b.ActiveInit[n];
        b.InactiveNow[n] = layer_volume(InactiveDistrib, n) - b.InactiveInit[n];
        b.SuspNow[n] = suspended_volume(n);
        in += b.In[n];
        out += b.Out[n];
        suspended += b.SuspNow[n];
    }
    // Bed volumes, with the pores of the bed.
    in /= activelayer;
    out /= activelayer;
    suspended /= activelayer;
    b.dIn = in - b.SumIn;
    b.dOut = out - b.SumOut;
    b.dSusp = suspended - b.PrevSusp;
    b.SumIn = in;
    b.SumOut = out;
    b.SumSusp = suspended;

    b.BedchStep = layer_change_volume();
    const double moved = moved_bed_volume();
    b.BedmoveStep = moved - b.BedVol;
    b.BedVol = moved;
    b.BedchSum += b.BedchStep;

    flux_surface_sums();
    if (report) {
        report_step();
    }
    b.PrevSusp = b.SumSusp;
}
