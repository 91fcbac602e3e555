// Second-pass data sets: bed composition per column (B) and Manning-Strickler numbers of single
// cross-sections (W 5). They fill field arrays, so they are read after the allocation, in file
// order: a later B overwrites the columns that an earlier one set, and W 5 overrides the
// number of W 1 that every cross-section got after the first pass.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/controlfile.h"

#include <cstdio>
#include <cstdlib>

// B: columns i1..i2, j1..j2 get bed composition s of the N data sets. A positive set fills
// both bed layers (the active layer that exchanges with the flow and the inactive layer below
// it) and marks the columns with the set; a negative set -s gives only the inactive layer the
// composition s, so that a different sediment lies below the present bed surface. Set 0 covers
// the whole bed, whatever columns are named. A capital B followed by no number at all is free
// text; one that begins a data set must give all five values.
void read_B() {
    int set = 0;
    int i1 = 0;
    int i2 = 0;
    int j1 = 0;
    int j2 = 0;
    const int read = read_ints({&set, &i1, &i2, &j1, &j2});
    if (read == 0) {
        return;
    }
    expect_values(5);
    if (set == 0) {
        i1 = 1;
        i2 = xnumber + 1;
        j1 = 1;
        j2 = ynumber + 1;
    }
    // The set must be one of the compositions of the N data sets (a negative one too: its
    // magnitude is taken, so the most negative int, which has none, is refused with the
    // rest), and the columns must lie within the bed arrays, which reach the ghost columns 0
    // and x+1 (y+1).
    if (outside(set, -(BEDFRAC_SETS - 1), BEDFRAC_SETS - 1) || i1 > xnumber + 1 || i2 <= 0 ||
        j1 > ynumber || j2 < 2 || j2 < j1 || i1 > i2 || i1 < 0 || i2 > xnumber + 1 || j1 < 0 ||
        j2 > ynumber + 1) {
        control_error(ExitStatus::input, "Input error for B in control");
    }
    const double* fractions = bedfrac[std::abs(set)];
    for (int i = i1; i <= i2; i++) {
        for (int j = j1; j <= j2; j++) {
            for (int size = 1; size <= nsizes; size++) {
                InactiveDistrib[size][i][j] = fractions[size];
                if (set >= 0) {
                    BSedDistrib[size][i][j] = fractions[size];
                }
            }
            if (set >= 0) {
                bedtype[i][j] = set;
            }
        }
    }
}

// W 5: count pairs of a cross-section (0..x+1) and its own Manning-Strickler number.
void read_W5() {
    int count = 0;
    read_int(count);
    expect_values(1);
    if (count < 0) {
        control_error(ExitStatus::input, "Input error for W 5 in control, wrong integer index");
    }
    for (int pair = 1; pair <= count; pair++) {
        int section = 0;
        double strickler = 0.0;
        read_int(section);
        read_real(strickler);
        expect_values(1 + 2 * pair);
        if (section > xnumber + 1 || section < 0) {
            control_error(ExitStatus::input, "Input error for W 5 in control, wrong integer index");
        }
        if (outside(strickler, 1.0, 180.0)) {
            control_error(ExitStatus::input,
                          "Input error for W 5 in control, i=%d\nManning's factor outside "
                          "allowable range\n",
                          pair);
        }
        manning[section] = strickler;
    }
}
