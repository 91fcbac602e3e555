/*
 * Recomputes a sediment balance from files a run wrote. conres gives per-cell concentrations, xcyc
 * levels and koosurf points give cell volumes, two koosurf snapshots give the bed change, and
 * result face fluxes give the rates at the ends. write_clear_water_conres prepares a start with
 * nothing in suspension, and the other functions yield volumes or rates in m3 of sediment that a
 * test can add up.
 */
#include "support/sandbalance.h"

#include "support/project.h"

#include <cstdio>
#include <sstream>
#include <vector>

CellValues read_conres_size(int size, const std::string& name) {
    CellValues concentration;
    for (const std::string& line : lines_of(read_file(name))) {
        std::istringstream in(line);
        int i = 0, j = 0, k = 0;
        if (!(in >> i >> j >> k)) {
            // A line that does not start with three integers is skipped.
            continue; // the heading
        }
        double value = 0.0;
        // The values after i, j, k are counted from 0, and the one at position size is kept. With
        // size 2 the third value is kept, and a line with fewer values adds nothing.
        for (int n = 0; n <= size && in >> value; n++) {
            if (n == size) {
                concentration[{i, j, k}] = value;
            }
        }
    }
    return concentration;
}

void write_clear_water_conres(int X, int Y, int Z, int sizes) {
    std::string text = "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n";
    // Every cell line, boundaries included, gets sizes + 1 zeros: position 0 for the sum, then one
    // per size.
    for (int i = 1; i <= X + 1; i++) {
        for (int j = 1; j <= Y + 1; j++) {
            for (int k = 2; k <= Z; k++) {
                char record[64];
                std::snprintf(record, sizeof record, "%d %d %d", i, j, k);
                text += record;
                for (int n = 0; n <= sizes; n++) {
                    text += " 0";
                }
                text += "\n";
            }
        }
    }
    write_file("conres", text);
}

double suspended_volume(const SurfaceGrid& grid, const GridLevels& levels,
                        const CellValues& concentration, int X, int Y, int Z) {
    double volume = 0.0;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            // Cell (i, j) sits on the column whose lower corner is grid point (i-1, j-1).
            const double area = column_plan_area(grid, i - 1, j - 1);
            for (int k = 2; k <= Z; k++) {
                double height = 0.0;
                for (const int p : {i - 1, i}) {
                    for (const int q : {j - 1, j}) {
                        height += 0.25 * (levels.at(p, q, k) - levels.at(p, q, k - 1));
                    }
                }
                const auto c = concentration.find({i, j, k});
                // A cell missing from conres counts as clear water.
                volume += (c == concentration.end() ? 0.0 : c->second) * area * height;
            }
        }
    }
    return volume;
}

double bed_sediment_gained(const SurfaceGrid& before, const SurfaceGrid& after, double fraction) {
    return fraction * columns_volume(before, [&](int i, int j) {
               // A rising bed gives a positive height and so a positive gain.
               return after.at({i, j}).bed - before.at({i, j}).bed;
           });
}

double end_sediment_rate(const ResultFile& result, const CellValues& concentration, int i) {
    // The face on grid line i lies between cells i and i + 1 (at the ends one of them the
    // boundary cell, which holds the inflow's concentration).
    double rate = 0.0;
    for (int j = 2; j <= result.ynumber; j++) {
        for (int k = 2; k <= result.znumber; k++) {
            const double flux = 0.001 * result.at(i, j, k, RES_F1); // m3/s
            // The concentration is taken upwind: cell i for flow in +i, cell i+1 otherwise. A flux
            // of 2 kg/s with c = 0.01 gives 0.002*0.01 = 2e-5 m3/s.
            const auto c = concentration.find({flux >= 0.0 ? i : i + 1, j, k});
            rate += flux * (c == concentration.end() ? 0.0 : c->second);
        }
    }
    return rate;
}

double bed_rounding_bound(const SurfaceGrid& before, const SurfaceGrid& after, double fraction,
                          double unit) {
    return fraction * columns_volume(before, [&](int i, int j) {
               // Through columns_volume's quarter weights, each moved point adds half a unit over
               // a quarter of each adjoining column.
               return after.at({i, j}).bed != before.at({i, j}).bed ? 0.5 * unit : 0.0;
           });
}
