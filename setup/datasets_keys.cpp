// Data sets H, I, K, L, N, P, Q, S and W of the first pass: solver settings per equation (K),
// water-flow start values, block joints and grid-generation records (W), sediment sizes and
// bed compositions (S, I, N), water-quality data (Q) and view settings (L, P).
//
// After K, P and W the frame has read the number with " %d ", which swallows the white space
// behind it: a "%c" read then takes the next visible character (the letters of K 8, K 9,
// K 10, P 4 and P 7). Every index read from the file is held within the table it addresses.
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/textfile.h"
#include "setup/controlfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ---- K: iterations and per-equation solver settings ----

// K 1: iteration limit of the flow computation and interval of its free-surface update.
void read_K1() {
    int n = read_long(MaxIter) ? (read_long(surfaceinterval) ? 2 : 1) : 0;
    expect_values(2);
    if (n != 2 || MaxIter < 0 || surfaceinterval < 0) {
        control_error(ExitStatus::input, "Input error for K 1 in control");
    }
}

// K 2: first value for the boundary set-up and the results writers; second value the layout
// of koordina (1: bed levels only, the surface from W 1; 0: bed and surface levels).
void read_K2() {
    int n = read_ints({&K2first, &koordinaformat});
    expect_values(2);
    if (n != 2 || outside(K2first, 0, 5) || outside(koordinaformat, 0, 1)) {
        control_error(ExitStatus::input, "Input error for K 2 in control");
    }
}

// K 3: under-relaxation factors of equations 1..6 (u, v, w, p', k, epsilon), in the range of
// the file format (the three ranges of K 3 are explained beside relax in common/control.h).
void read_K3() {
    for (int e = EQ_U; e <= EQ_EPSILON; e++) {
        if (!read_real(relax[e])) {
            expect_values(EQ_EPSILON);
        }
        if (outside(relax[e], RELAX_READ_LOW, RELAX_READ_HIGH)) {
            control_error(ExitStatus::input, "Input error for K 3 in control");
        }
    }
}

// K 4: solver sweeps per assembly of equations 1..6.
void read_K4() {
    for (int e = EQ_U; e <= EQ_EPSILON; e++) {
        if (!read_int(nsweeps[e])) {
            expect_values(EQ_EPSILON);
        }
        if (outside(nsweeps[e], 0, 20)) {
            control_error(ExitStatus::input, "Input error for K 4 in control");
        }
    }
}

// K 5 (block-correction variant) and K 6 (convection scheme) of equations 1..6.
void read_equation_ints(int* table, int highest, const char* message) {
    for (int e = EQ_U; e <= EQ_EPSILON; e++) {
        if (!read_int(table[e])) {
            expect_values(EQ_EPSILON);
        }
        if (outside(table[e], 0, highest)) {
            control_error(ExitStatus::input, "%s", message);
        }
    }
}

// K 8, K 9, K 10, P 4, P 7: one letter, the next visible character.
void read_letter(char& letter) {
    std::fscanf(controlfile, "%c", &letter);
}

// ---- P: views ----

// P 3: the cross-section, longitudinal profile, level and sediment size shown first.
void read_P3() {
    read_ints({&plotsection, &plotprofile, &plotlevel, &plotsize});
    expect_values(4);
    if (outside(plotsection, 1, xnumber + 1) || outside(plotprofile, 1, ynumber + 1) ||
        outside(plotlevel, 1, znumber + 1) || outside(plotsize, 0, nsizes)) {
        control_error(ExitStatus::input, "Input error for P 3 in control");
    }
}

// ---- W: water-flow start values, block joints, walls and grid generation ----

// W 1: Manning-Strickler number of every cross-section, discharge and downstream water level.
void read_W1() {
    read_doubles({&manningall, &discharge, &waterlevel});
    expect_values(3);
    if (outside(manningall, 1.0, 180.0) || outside(discharge, -1e-10, 1e15) ||
        outside(waterlevel, -HUGE_VAL, 10000.0)) {
        control_error(ExitStatus::input, "Input error for W 1 in control");
    }
}

// W 2: cross-sections used by the initial-flow computation, rising along the channel.
void read_W2() {
    int count = 0;
    read_int(count);
    expect_values(1);
    if (outside(count, 0, W2LIST_SIZE - 1)) {
        control_error(ExitStatus::input, "Input error for W 2 in control");
    }
    W2No = count;
    for (int n = 1; n <= count; n++) {
        if (!read_int(W2list[n])) {
            expect_values(1 + count);
        }
        int before = n > 1 ? W2list[n - 1] : 0;
        if (W2list[n] > xnumber || W2list[n] <= 0 || W2list[n] < before) {
            control_error(ExitStatus::input, "Input error for W 2 in control");
        }
    }
}

// W 3: block joints. The seam cells of joint b are the cross-section MBfirst[b] + 1; their
// lower i-side runs along ynumber - 1 cross-sections from |MBsecond[b]| on (right side of
// the grid when MBsecond is positive, left side when negative). A joint must put both its
// seam cells and the cross-sections they meet inside the interior of the grid.
void read_W3() {
    int count = 0;
    read_int(count);
    expect_values(1);
    if (count > MB_JOINTS || count <= 0) {
        control_error(ExitStatus::input, "Input error for W 3 in control");
    }
    MBNo = count;
    for (int b = 1; b <= count; b++) {
        read_ints({&MBfirst[b], &MBsecond[b]});
        expect_values(1 + 2 * b);
        int first = std::abs(MBsecond[b]);
        if (MBfirst[b] > xnumber || MBfirst[b] <= 0 ||
            static_cast<long>(MBsecond[b]) * MBsecond[b] > static_cast<long>(xnumber) * xnumber) {
            control_error(ExitStatus::input, "Input error for W 3 in control");
        }
        if (MBfirst[b] >= xnumber || first < 2 || first + ynumber - 2 > xnumber) {
            control_error(ExitStatus::input, "Input error for W 3 in control");
        }
    }
}

// W 4: a wall inside the grid. Messages carry the number of the record being read.
void read_W4() {
    int record = MWallNo + 1;
    if (MWallNo >= MWALL_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for W 4 in control\nMWallNo = %d, too large\n", record);
    }
    int values[7] = {0, 0, 0, 0, 0, 0, 0};
    read_ints(values, 7);
    expect_values(7);
    MWallRecord wall{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
    if (outside(wall.dir, 1, 3)) {
        control_error(ExitStatus::input, "Input error for W 4 in control\nMWall(%d).dir = %d\n",
                      record, wall.dir);
    }
    if (outside(wall.posneg, -1, 1)) {
        control_error(ExitStatus::input, "Input error for W 4 in control\nMWall(%d).posneg = %d\n",
                      record, wall.posneg);
    }
    if (wall.A1 <= 0 || wall.B1 <= 0 || wall.A2 < wall.A1 || wall.B2 < wall.B1) {
        control_error(ExitStatus::input, "Input error for W 4 in control\nA-MWall(%d)\n", record);
    }
    // The wall lies across direction dir: its node counts along dir, A and B along the other two.
    int nodemax = wall.dir == 1 ? xnumber : (wall.dir == 2 ? ynumber : znumber);
    int amax = wall.dir == 1 ? ynumber : xnumber;
    int bmax = wall.dir == 3 ? ynumber : znumber;
    if (outside(wall.node, 1, nodemax)) {
        control_error(ExitStatus::input, "Input error for W 4 in control\nA-MWall(%d).node = %d\n",
                      record, wall.node);
    }
    if (wall.A2 > amax || wall.B2 > bmax) {
        control_error(ExitStatus::input, "Input error for W 4 in control\nB-MWall(%d)\n", record);
    }
    MWall[++MWallNo] = wall;
}

// W 6: a grid point that the grid generators and the grid editor leave where it is.
void read_W6() {
    int point = nnomove + 1;
    if (nnomove >= NOMOVE_POINTS) {
        control_error(ExitStatus::input, "Error, too many W 6 data sets\n");
    }
    int i = 0;
    int j = 0;
    read_ints({&i, &j});
    expect_values(2);
    if (i < 0 || j < 0 || i > xnumber || j > ynumber) {
        control_error(ExitStatus::input, "Error, for data set W 6, %d\n", point);
    }
    nomovei[point] = i;
    nomovej[point] = j;
    nnomove = point;
}

// W 7: an attraction function of the elliptic grid generator (type, i, j in the file).
void read_W7() {
    int record = nattract + 1;
    if (nattract >= ATTRACT_RECORDS) {
        control_error(ExitStatus::input, "Error, too many W 7 data sets\n");
    }
    AttractRecord attraction{};
    read_ints({&attraction.type, &attraction.i, &attraction.j});
    read_doubles({&attraction.c1, &attraction.c2});
    expect_values(5);
    if (attraction.i < 0 || attraction.j < 0 || attraction.i > xnumber || attraction.j > ynumber ||
        outside(attraction.type, 0, 3)) {
        control_error(ExitStatus::input, "Error, for data set W 7, %d\n", record);
    }
    Attract[record] = attraction;
    nattract = record;
}

// ---- Q: names and reaction records of the water-quality components ----

// Number of component indices (a, b) and values (q1, q2) that each record type reads: the
// fields that the water-quality loop uses. Type 5 (the vertical difference of component a) reads
// a and q1; type 1002 (surface exchange towards a saturation value) reads q1 and q2.
struct QLayout {
    int indices;
    int values;
};

bool q_layout(int type, QLayout& layout) {
    switch (type) {
    case 1:
    case 1001:
    case 2001:
        layout = {0, 1};
        return true;
    case 1002:
        layout = {0, 2};
        return true;
    case 2:
    case 5:
    case 1012:
    case 2002:
        layout = {1, 1};
        return true;
    case 3:
    case 1003:
    case 2003:
        layout = {2, 1};
        return true;
    case 4:
    case 1004:
    case 2004:
        layout = {2, 2};
        return true;
    default:
        return false;
    }
}

// The kinds whose second value limits a second-order consumption.
bool limited_kind(int type) {
    return type == 4 || type == 1004 || type == 2004;
}

} // namespace

bool read_K(int number) {
    switch (number) {
    case 1:
        read_K1();
        return true;
    case 2:
        read_K2();
        return true;
    case 3:
        read_K3();
        return true;
    case 4:
        read_K4();
        return true;
    case 5:
        read_equation_ints(blockcorr, 10, "Input error for K 5 in control");
        return true;
    case 6:
        read_equation_ints(scheme, 20, "Input error for K 6 in control");
        return true;
    case 8:
        read_letter(K8letter);
        return true;
    case 9:
        read_letter(K9letter);
        return true;
    case 10:
        read_letter(pointsolver);
        return true;
    default:
        return false;
    }
}

bool read_P(int number) {
    switch (number) {
    case 2:
        read_doubles({&P2a, &P2b, &P2c, &P2d, &P2e});
        expect_values(5);
        return true;
    case 3:
        read_P3();
        return true;
    case 4:
        read_letter(plotvar);
        return true;
    case 7:
        read_letter(P7letter);
        return true;
    case 10:
        read_int(resultnumbering);
        expect_values(1);
        return true;
    default:
        return false;
    }
}

bool read_W(int number) {
    switch (number) {
    case 1:
        read_W1();
        return true;
    case 2:
        read_W2();
        return true;
    case 3:
        read_W3();
        return true;
    case 4:
        read_W4();
        return true;
    case 6:
        read_W6();
        return true;
    case 7:
        read_W7();
        return true;
    default:
        // W 5 is read in the second pass, once the Manning numbers per cross-section exist.
        return false;
    }
}

// H: sets 0..14 of up to 20 points (a value and two integers 0..16); accepted, used nowhere.
// A set number outside 0..14 starts nothing: what follows is free text.
void read_H() {
    int h = 0;
    read_int(h);
    expect_values(1);
    skip_space();
    if (outside(h, 0, H_SETS - 1)) {
        notice("Warning: H %d in control (line %d) is no set of H (0..%d): ignored, and what "
               "follows it is read as free text",
               h, text_line(controlfile), H_SETS - 1);
        return;
    }
    int count = 0;
    read_int(count);
    expect_values(2);
    if (count > H_POINTS) {
        control_error(ExitStatus::input,
                      "Input error for H %d in control\nData points must not exceed 20\n", h);
    }
    Hcount[h] = count;
    for (int p = 0; p < count; p++) {
        if (read_real(Hvalue[h][p])) {
            read_ints({&Hint1[h][p], &Hint2[h][p]});
        }
        expect_values(2 + 3 * (p + 1));
        if (outside(Hint1[h][p], 0, 16) || outside(Hint2[h][p], 0, 16)) {
            control_error(ExitStatus::input, "Input error for H %d in control\n", h);
        }
    }
}

// I: sediment concentration of one size at the inflow.
void read_I() {
    int size = 0;
    read_int(size);
    expect_values(1);
    if (size > nsizes || size < 0 || size >= NSIZES_TABLE) {
        control_error(ExitStatus::input, "Input error for I in control");
    }
    if (read_real(inflowconc[size])) {
        // A negative load would carry sediment out of the reach through its inflow.
        if (inflowconc[size] < 0.0) {
            control_error(ExitStatus::input,
                          "Input error for I in control - the load %g kg/s must not be below 0",
                          inflowconc[size]);
        }
        skip_space();
    }
    expect_values(2);
}

// L: user values of the contour lines of the plan view.
void read_L() {
    read_int(contourmode);
    expect_values(1);
    if (contourmode > CONTOUR_VALUES) {
        control_error(ExitStatus::input, "Input error for L in control");
    }
    for (int n = 0; n < contourmode; n++) {
        if (!read_real(contourvalue[n])) {
            expect_values(1 + contourmode);
        }
    }
}

// N: fraction of size k in bed composition s (the sums are tested after the first pass).
void read_N() {
    int set = 0;
    int size = 0;
    double fraction = 0.0;
    read_ints({&set, &size});
    read_real(fraction);
    expect_values(3);
    if (outside(set, 0, BEDFRAC_SETS - 1) || outside(size, 0, 49) || outside(fraction, 0.0, 19.0)) {
        control_error(ExitStatus::input, "Input error for N in control");
    }
    bedfrac[set][size] = fraction;
    if (set > bedfracNo) {
        bedfracNo = set;
    }
}

// Q: "Q t c", then by type t a name (t = 0) or a record of component c.
void read_Q() {
    int type = -1;
    int component = -1;
    read_ints({&type, &component});
    if (outside(type, 0, 10000) || outside(component, 0, 100)) {
        control_error(ExitStatus::input, "Input error for Q in control\n");
    }
    if (type == 0) {
        // A name of at most WQ_NAME_LENGTH - 1 characters for a component that has room.
        char name[WQ_NAME_LENGTH + 1] = {};
        int n = values_read(std::fscanf(controlfile, "%40s", name));
        if (n != 1 || component >= WQ_NAMES || std::strlen(name) >= WQ_NAME_LENGTH) {
            control_error(ExitStatus::input, "Input error for Q %d %d in control\n", type,
                          component);
        }
        std::memcpy(wqname[component], name, WQ_NAME_LENGTH);
        return;
    }
    QLayout layout{};
    if (!q_layout(type, layout)) {
        notice("Warning: Q %d %d in control (line %d): no record of type %d exists; ignored, "
               "and what follows it is read as free text",
               type, component, text_line(controlfile), type);
        return;
    }
    if (WqdataNo >= WQDATA_RECORDS) {
        control_error(ExitStatus::input, "Input error for Q %d %d in control\n", type, component);
    }
    WqdataRecord record{component, type, 0, 0, 0.0, 0.0};
    int indices[2] = {0, 0};
    double values[2] = {0.0, 0.0};
    bool complete = read_ints(indices, layout.indices) == layout.indices &&
                    read_doubles(values, layout.values) == layout.values;
    record.a = indices[0];
    record.b = indices[1];
    record.q1 = values[0];
    record.q2 = values[1];
    // The indices name components of wqconc, which holds exactly nwq of them (F 50 read before).
    bool named = true;
    for (int n = 0; n < layout.indices; n++) {
        named = named && !outside(indices[n], 0, nwq - 1);
    }
    if (!complete || !named) {
        control_error(ExitStatus::input, "Input error for Q %d %d in control\n", type, component);
    }
    // The second value of the limited second-order kinds is the largest rate (1/s) at which
    // they consume component b: a negative one would make the limit a growth of b, and one that is
    // not a number no limit at all.
    if (limited_kind(type) && !(record.q2 >= 0.0)) {
        control_error(ExitStatus::input,
                      "Input error for Q %d %d in control\n  the largest rate of the "
                      "consumption, q2 = %g (1/s), must be 0 or more\n",
                      type, component, record.q2);
    }
    Wqdata[WqdataNo++] = record;
}

// S: grain diameter and fall velocity of one size; the coarsest size comes first.
void read_S() {
    int size = 0;
    read_int(size);
    if (size <= 0 || size > nsizes + 1 || size >= NSIZES_TABLE) {
        control_error(ExitStatus::input, "Input error for S in control: incorrect first integer\n");
    }
    int n = read_doubles({&diameter[size], &fallvelocity[size]});
    if (n != 2 || outside(diameter[size], 0.0, 1e6) || outside(fallvelocity[size], 0.0, 1e6)) {
        control_error(ExitStatus::input,
                      "Input error for S in control in second or third float for i=%d\n", size);
    }
    if (size > 1 && diameter[size] > diameter[size - 1]) {
        control_error(ExitStatus::input,
                      "Input error for S in control file: The coarsest sediment sizes have to "
                      "be given first, with the lowest integer.\n");
    }
    diametersread = 1;
}
