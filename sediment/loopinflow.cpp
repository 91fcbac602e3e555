// Inflow boundary of the two transient bed-change loops (F 37 = 1 and 2): the inflow
// concentrations of a time step from the time series of timei, and the recirculation of the
// outflow concentrations (F 174).
//
// Row r of the series is the first of its rows 1..R-1 (of the I and J data sets for the
// concentrations, of the J and M data sets for the time step) whose time lies beyond the simulated
// time at the start of the step (row 0 only starts the series). On the inflow surfaces of G 7 the
// concentration of size n is linear in time between the rows around that time
// (common/timeseries.h): before the first row time the first row holds, and beyond the last row
// time the last row. Without G 7 records the inflow ghost cross-section takes row r as it stands,
// and rows that carry a time step give it from row r. A series of one row holds at all times.
// Beyond the last row time no row lies ahead: the transient loop (F 37 = 1) holds the last row for
// the concentrations and the time step alike (an empty row would stop the inflow of sediment and
// make the time step 0); the loop of F 37 = 2 reads its series step-wise, each row holding until
// its own time, so that beyond the last row nothing flows in and the time step stays. A row whose
// time step is not positive keeps the step that runs: a step of 0 s would make the storage term of
// the sediment equation infinite.
//
// Recirculation: the inflow ghost cells take the concentrations of the last interior
// cross-section, every F 174 (second value) steps, or once, in the last step, when it is
// negative (a flume that feeds its outflow back).
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/timeseries.h"

#include <algorithm>
#include <vector>

namespace {

// Sets the ghost cells of the face of one G 7 inflow record (sides 1, -1, 2, -2).
void set_inflow_face(const InOutSurface& surface, int n, double value) {
    double*** c = conc[n];
    for (int a = surface.a1; a <= surface.a2; a++) {
        for (int b = surface.b1; b <= surface.b2; b++) {
            switch (surface.side) {
            case 1:
                c[1][a][b] = value;
                break;
            case -1:
                c[xnumber + 1][a][b] = value;
                break;
            case 2:
                c[a][1][b] = value;
                break;
            case -2:
                c[a][ynumber + 1][b] = value;
                break;
            default:
                return; // bed, surface and block joints take nothing from the series
            }
        }
    }
}

void copy_last_section() {
    for (int n = 1; n <= nsizes; n++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                conc[n][1][j][k] = conc[n][xnumber][j][k];
            }
        }
    }
}

// Row of a step-wise reading of the series: the first row of its kind, past the first, whose
// time lies beyond the simulated time; none beyond the last row's time unless the last holds.
struct StepwiseRow {
    int row;
    bool none;
};

StepwiseRow stepwise_row(const SeriesRow& place, bool hold_last_row) {
    // Before the first time the row ahead is the first one, which only starts the series: the
    // row after it holds (the first itself when it is the only one).
    const int row = place.ahead == place.s ? place.next : place.ahead;
    return {row, place.past && !hold_last_row && place.rows > 1};
}

} // namespace

int timei_rows() {
    const std::vector<std::size_t> time = field_extents(&timeitime);
    const std::vector<std::size_t> step = field_extents(&timeistep);
    const std::vector<std::size_t> concentration = field_extents(&timeiconc);
    if (time.empty() || step.empty() || concentration.empty()) {
        return 0;
    }
    return static_cast<int>(std::min({time[0], step[0], concentration[0]}));
}

void sedtimeseries(bool hold_last_row) {
    // The concentration and step tables hold the rows only when the run allocated them.
    if (!series_rows() || timei_rows() < ntimei) {
        return;
    }
    // Sediment concentrations come from the I and J rows, the time step from the J and M rows:
    // in a file that mixes them each follows its own rows.
    const SeriesRow place = series_row(simtime, RowKind::flow);
    const StepwiseRow sizes = stepwise_row(place, hold_last_row);
    const StepwiseRow step = stepwise_row(series_row(simtime, RowKind::step), hold_last_row);
    if (timeisteps == 1 && !step.none && timeistep[step.row] > 0.0) {
        timestep = timeistep[step.row];
    }
    const bool norow = sizes.none;
    const int row = sizes.row;
    if (IONo == 0) {
        for (int n = 1; n <= nsizes; n++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    conc[n][1][j][k] = norow ? 0.0 : timeiconc[row][n];
                }
            }
        }
        return;
    }
    for (int r = 1; r <= std::min(IONo, IO_RECORDS); r++) {
        if (IO[r].type != 0) {
            continue;
        }
        for (int n = 1; n <= nsizes; n++) {
            set_inflow_face(IO[r], n, series_value(place, timeiconc, n));
        }
    }
}

void sedrecirculation(int step, int steps) {
    if (F174b > 0) {
        if (step != 0 && is_multiple(step, F174b)) {
            copy_last_section();
        }
    } else if (F174b < 0 && step == steps - 1) {
        copy_last_section();
    }
}
