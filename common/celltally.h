// Cells that a loop over the grid has something to say about (a residual far above the rest, a
// flow direction it had to correct, a value it had to hold): the loop counts them and keeps the
// worst, and the message is written once after the loop, with the count and the worst cell,
// instead of once for every cell (a river grid of 100 000 cells wrote megabytes of such lines
// into the log in a few minutes).
//
// The worst cell is the one of the largest measure, a measure that is not a number above every
// number; of equal measures the cell first in the order i, j, k, so that a loop split over
// threads keeps the same cell as the serial loop.
#pragma once

#include <cmath>

struct CellTally {
    long count = 0;
    double worst = 0.0; // measure of the worst cell
    int i = 0;
    int j = 0;
    int k = 0;

    void add(int ci, int cj, int ck, double measure) {
        if (count == 0 || before(measure, ci, cj, ck)) {
            worst = measure;
            i = ci;
            j = cj;
            k = ck;
        }
        count++;
    }

    // The cells of another part of the same loop (a thread's block).
    void merge(const CellTally& other) {
        if (other.count == 0) {
            return;
        }
        const long total = count + other.count;
        if (count == 0 || before(other.worst, other.i, other.j, other.k)) {
            *this = other;
        }
        count = total;
    }

  private:
    // Whether a cell of this measure comes before the worst so far.
    bool before(double measure, int ci, int cj, int ck) const {
        const bool nan = std::isnan(measure);
        const bool worstnan = std::isnan(worst);
        if (nan != worstnan) {
            return nan;
        }
        if (!nan && measure != worst) {
            return measure > worst;
        }
        if (ci != i) {
            return ci < i;
        }
        if (cj != j) {
            return cj < j;
        }
        return ck < k;
    }
};

// "1 cell", "36 cells".
inline const char* cells_word(long count) {
    return count == 1 ? "cell" : "cells";
}
