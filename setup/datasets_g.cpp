// Data sets G: grid sizes, the vertical distribution of the grid lines and the geometry records
// of a project (inflow and outflow surfaces, blocked regions, boxes of given values, source
// boxes, debug points). Each reader takes its values right after "G n", tests them against
// the grid sizes as they stand when it is read, and stores them or ends the run with the
// data set's message (exit code 1 unless stated).
//
// Index conventions: a grid of x cross-sections, y points and z levels has interior cells
// 2..x, 2..y, 2..z and ghost cells 1 and x+1 (y+1, z+1); the cell and bed arrays reach index
// x+1, y+1, z+1, so every index taken from the file is held within those extents before any
// routine uses it to address an array.
#include "common/control.h"
#include "common/grid.h"
#include "common/jointsides.h"
#include "common/textfile.h"
#include "setup/controlfile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads count values ("%lf" each) into table[1..count]. Values beyond the room of the table
// (possible only with a sediment count from before G 1, which G 1 then refuses) are read and
// dropped, so the reader stays in step with the file. All count values must stand.
void read_size_values(double* table, int room, int count) {
    for (int n = 1; n <= count; n++) {
        double value = 0.0;
        if (!read_real(value)) {
            break;
        }
        if (n <= room) {
            table[n] = value;
        }
    }
}

// A cell index beyond the cells 0..x+1, 0..y+1, 0..z+1 that the cell arrays hold.
bool cell_outside(int i, int j, int k) {
    return outside(i, 0, xnumber + 1) || outside(j, 0, ynumber + 1) || outside(k, 0, znumber + 1);
}

// A box of cells i1..i2, j1..j2, k1..k2 (G 5, G 20): both corners held by the cell arrays, and
// the first corner not beyond the second.
void check_cell_box(int number, int i1, int i2, int j1, int j2, int k1, int k2) {
    if (cell_outside(i1, j1, k1)) {
        control_error(ExitStatus::input, "Input error for G %d in control\nWrong first indexes",
                      number);
    }
    if (cell_outside(i2, j2, k2)) {
        control_error(ExitStatus::input, "Input error for G %d in control\nWrong second indexes",
                      number);
    }
    if (i1 > i2 || j2 < j1 || k2 < k1) {
        control_error(ExitStatus::input,
                      "Input error for G %d in control\nWrong match beween indexes", number);
    }
}

// A surface of cells (G 19, G 21) in direction 1 (i), 2 (j) or 3 (k) that reaches beyond the
// grid: its position beyond the ghost cell of its direction, or its extent a2 along the first
// and b2 along the second of the two other directions beyond their last cells.
bool surface_beyond_grid(int direction, int position, int a2, int b2) {
    if (direction == 1) {
        return position > xnumber + 1 || a2 > ynumber || b2 > znumber;
    }
    if (direction == 2) {
        return position > ynumber + 1 || a2 > xnumber || b2 > znumber;
    }
    if (direction == 3) {
        return position > znumber + 1 || a2 > xnumber || b2 > ynumber;
    }
    return false;
}

// G 1: grid sizes and number of sediment sizes.
void read_G1() {
    int n = read_ints({&xnumber, &ynumber, &znumber, &nsizes});
    expect_values(4);
    if (n != 4 || !grid_sizes_acceptable(xnumber, ynumber, znumber, nsizes)) {
        control_error(ExitStatus::input, "Input error for G 1 in control");
    }
}

// G 2: a rectangle of interior columns that the initial-flow routines mark dry.
void read_G2() {
    read_ints({&dryi1, &dryi2, &dryj1, &dryj2});
    expect_values(4);
    if (dryi1 > dryi2 || dryi1 < 2 || dryi2 > xnumber || dryj1 > dryj2 || dryj1 < 2 ||
        dryj2 > ynumber) {
        control_error(ExitStatus::input, "Input error for G 2 in control");
    }
}

// G 3: level of each grid line in % of the depth, from the bed (0) to the surface (100). The
// levels must rise from line to line, or the cells between them would have negative height.
void read_G3() {
    double below = 0.0;
    for (int k = 1; k <= znumber; k++) {
        if (k >= ZDISTRIBUTION_SIZE) {
            control_error(ExitStatus::input, "Input error for G 3 in control");
        }
        if (!read_real(zdistribution[k])) {
            expect_values(znumber);
        }
        if (outside(zdistribution[k], below, 100.0)) {
            control_error(ExitStatus::input, "Input error for G 3 in control");
        }
        below = zdistribution[k];
    }
    if (!(std::fabs(zdistribution[znumber] - 100.0) <= 1e-5)) {
        control_error(ExitStatus::input,
                      "Input error for G 3 in control - last number must be 100.0");
    }
}

// G 4: the initial bed fractions of one cell i, j, k.
void read_G4() {
    read_ints({&bedinitmode, &bedinitA, &bedinitB});
    read_size_values(bedinitfrac, NSIZES_TABLE - 1, nsizes);
    expect_values(3 + nsizes);
    if (cell_outside(bedinitmode, bedinitA, bedinitB)) {
        control_error(ExitStatus::input, "Input error for G 4 in control");
    }
}

// G 5: the initial bed fractions of a box i1..i2, j1..j2, k1..k2.
void read_G5() {
    read_ints({&bedinitmode, &bedinitmode2, &bedinitA, &bedinitC, &bedinitB, &bedinitD});
    read_size_values(bedinitfrac, NSIZES_TABLE - 1, nsizes);
    expect_values(6 + nsizes);
    check_cell_box(5, bedinitmode, bedinitmode2, bedinitA, bedinitC, bedinitB, bedinitD);
}

// G 6: the point and the relaxation of the free-surface update.
void read_G6() {
    if (read_ints({&surfaceint1, &surfaceint2, &surfaceint3}) == 3 &&
        read_doubles({&surfacerelax, &surfaceres}) == 2) {
        skip_space();
    }
    expect_values(5);
    if (outside(surfaceint1, 1, xnumber + 1) || outside(surfaceint2, 1, ynumber + 1) ||
        outside(surfaceint3, 1, znumber + 1) || outside(surfacerelax, 1e-5, 10.0) ||
        outside(surfaceres, 1e-10, 10000.0)) {
        control_error(ExitStatus::input, "Input error for G 6 in control\n");
    }
}

// Size test of a surface across direction |side| (1: an i-face whose a-range runs over j and
// b-range over k; 2: a j-face, a over i, b over k; 3: a k-face, a over i, b over j). A surface
// on a block joint (side 11..19) is an i-face like side 1.
bool surface_too_large(const InOutSurface& surface) {
    int direction = surface_on_joint(surface) ? 1 : std::abs(surface.side);
    switch (direction) {
    case 1:
        return surface.a2 > ynumber || surface.b2 > znumber;
    case 2:
        return surface.a2 > xnumber || surface.b2 > znumber;
    case 3:
        return surface.a2 > xnumber || surface.b2 > ynumber;
    default:
        return false;
    }
}

// G 7: one inflow or outflow surface. Sides 11..19 lie on the joint of block side - 10; that
// the joint exists is tested after the whole file is read (checkinout).
void read_G7() {
    if (IONo >= IO_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G 7 in control\nData sets must not exceed 19\n");
    }
    InOutSurface& surface = IO[IONo + 1];
    surface = InOutSurface{};
    surface.line = text_line(controlfile);
    if (read_ints({&surface.type, &surface.side, &surface.a1, &surface.a2, &surface.b1, &surface.b2,
                   &surface.paralell, &surface.update}) == 8) {
        skip_space();
    }
    read_doubles({&surface.Q, &surface.ex, &surface.ey, &surface.ez});
    expect_values(12);
    bool sidevalid = !outside(surface.side, -3, 3) ||
                     !outside(surface.side, JOINT_SIDE + 1, JOINT_SIDE + MB_JOINTS);
    if (outside(surface.type, 0, 1) || !sidevalid || surface_too_large(surface)) {
        control_error(ExitStatus::input, "Input error for G 7 in control");
    }
    IONo++;
}

// G 8: an initial-velocity box. A full table has its own exit code, -2.
void read_G8() {
    if (G8No >= G8_RECORDS) {
        control_error(ExitStatus::grid, "Increase array for G 8 and recompile\n");
    }
    G8Record& box = G8rec[G8No + 1];
    box = G8Record{};
    if (read_ints({&box.i1, &box.i2, &box.j1, &box.j2, &box.k1, &box.k2}) == 6 &&
        read_doubles({&box.u, &box.v, &box.w}) == 3) {
        skip_space();
    }
    expect_values(9);
    G8No++;
}

// G 9: the cross-section whose energy head (depth plus velocity head) the flow computations log.
void read_G9() {
    read_int(energysection);
    expect_values(1);
    if (energysection > xnumber || energysection <= 0) {
        control_error(ExitStatus::input, "Error for G 9 in control");
    }
}

// G 10 and G 11 append to one table; G 10 may fill it only to 19 records, G 11 to 100.
void read_valuebox(int number) {
    int limit = number == 10 ? G10_RECORDS_G10 : G10_RECORDS;
    if (G10No >= limit) {
        if (number == 10) {
            control_error(ExitStatus::input,
                          "Input error for G 10 in control\nData sets must not exceed 19\n");
        }
        control_error(ExitStatus::input,
                      "Input error for G 11 in control\nNumber of data sets must not exceed 100\n");
    }
    G10Record& box = G10rec[G10No + 1];
    box = G10Record{};
    int index[6] = {0, 0, 0, 0, 0, 0};
    read_ints(index, 6);
    box.i1 = index[0];
    box.i2 = index[1];
    box.j1 = index[2];
    box.j2 = index[3];
    box.k1 = index[4];
    box.k2 = index[5];
    read_real(box.c1);
    if (number == 10) {
        box.c2 = 2.0;
    } else {
        read_real(box.c2);
    }
    expect_values(number == 10 ? 7 : 8);
    if (box.i2 > xnumber + 1 || box.j2 > ynumber + 1 || box.k2 > znumber + 1 || box.i1 < 2 ||
        box.j1 < 2 || box.k1 < 2) {
        control_error(ExitStatus::input, "Input error for G %d in control", number);
    }
    G10No++;
}

// G 12: the grain-size fractions of the sediment entering through an inflow.
void read_G12() {
    if (inflowfracNo >= INFLOWFRAC_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G 12 in control\nData sets must not exceed 19\n");
    }
    InflowFraction& inflow = inflowfrac[inflowfracNo + 1];
    inflow = InflowFraction{};
    read_int(inflow.n);
    int count = nsizes < INFLOWFRAC_SIZES ? nsizes : INFLOWFRAC_SIZES;
    read_doubles(&inflow.fraction[1], count < 0 ? 0 : count);
    expect_values(1 + (count < 0 ? 0 : count));
    if (outside(inflow.n, 1, 9)) {
        control_error(ExitStatus::input, "Input error for G 12, first parameter, in control");
    }
    for (int size = 1; size <= count; size++) {
        if (outside(inflow.fraction[size], 0.0, 1.0)) {
            control_error(ExitStatus::input, "Input error for G 12, concentration, in control");
        }
    }
    if (nsizes > INFLOWFRAC_SIZES) {
        control_log("Warning, only the first 50 sediment sizes\n");
        control_log("are read on G 12 data sets\n");
        control_log("To avvoid this, recompiliation is necessary\n\n");
    }
    inflowfracNo++;
}

// G 13: a blocked box of interior cells.
void read_G13() {
    if (OutblockNo >= OUTBLOCK_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G 13 in control\nNumber of data sets must not exceed 49\n");
    }
    int values[7] = {0, 0, 0, 0, 0, 0, 0};
    read_ints(values, 7);
    expect_values(7);
    OutblockRecord box{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
    if (outside(box.type, 0, 3) || box.i2 > xnumber + 1 || box.j2 > ynumber + 1 ||
        box.k2 > znumber + 1 || box.i1 < 2 || box.j1 < 2 || box.k1 < 2 || box.i2 < box.i1 ||
        box.j1 > box.j2 || box.k1 > box.k2) {
        control_error(ExitStatus::input, "Input error for G 13 in control");
    }
    Outblock[++OutblockNo] = box;
}

// G 14: a cell whose coefficients of one flow equation are dumped to the log.
void read_G14() {
    if (DebugpointNo >= DEBUGPOINT_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G 14 in control\nNumber of data sets must not exceed 29\n");
    }
    int values[4] = {0, 0, 0, 0};
    read_ints(values, 4);
    expect_values(4);
    DebugpointRecord point{values[0], values[1], values[2], values[3]};
    if (outside(point.equation, 1, 6) || outside(point.i, 2, xnumber + 1) ||
        outside(point.j, 2, ynumber + 1) || outside(point.k, 2, znumber + 1)) {
        control_error(ExitStatus::input, "Input error for G 14 in control");
    }
    Debugpoint[++DebugpointNo] = point;
}

// G 15: accepted, used nowhere; held within 0.5..5.
void read_G15() {
    read_real(G15value);
    expect_values(1);
    G15value = G15value < 0.5 ? 0.5 : (G15value > 5.0 ? 5.0 : G15value);
}

// G 16: a vertical distribution of its own for a box of columns (replaces G 3 there).
void read_G16() {
    if (ColumndistNo >= COLUMNDIST_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G 16 in control: too many G 16 data sets");
    }
    // A record holds the levels of at most COLUMNDIST_LEVELS grid lines.
    if (znumber > COLUMNDIST_LEVELS) {
        control_error(ExitStatus::input, "Input error for G 16 in control");
    }
    ColumndistRecord& box = Columndist[ColumndistNo];
    box = ColumndistRecord{};
    if (read_ints({&box.i1, &box.i2, &box.j1, &box.j2}) == 4) {
        skip_space();
    }
    if (box.i1 > box.i2 || box.j1 > box.j2 || box.i1 <= 0 || box.j1 <= 0 || box.i2 > xnumber ||
        box.j2 > ynumber) {
        control_error(ExitStatus::input, "Input error for G 16 in control");
    }
    expect_values(4);
    double below = 0.0;
    for (int k = 1; k <= znumber; k++) {
        if (!read_real(box.level[k])) {
            expect_values(4 + znumber);
        }
        if (outside(box.level[k], below, 100.0)) {
            control_error(ExitStatus::input, "Input error for G 16 in control");
        }
        below = box.level[k];
    }
    if (!(std::fabs(box.level[znumber] - 100.0) <= 1e-5)) {
        control_error(ExitStatus::input, "Input error for G 16 in control");
    }
    ColumndistNo++;
}

// G 17 (always acting) and G 18 (acting from a start to an end time): a water-quality source
// box. Both append to one table.
void read_wqsource(int number) {
    if (WqsourceNo >= WQSOURCE_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G %d in control\nNumber of data sets must not exceed 99\n",
                      number);
    }
    int values[7] = {0, 0, 0, 0, 0, 0, 0};
    read_ints(values, 7);
    WqsourceRecord box{values[0], values[1], values[2], values[3], values[4],
                       values[5], values[6], 0.0,       0.0,       1e20};
    read_real(box.value);
    expect_values(8);
    if (number == 18) {
        double start = 0.0;
        double end = 0.0;
        if (read_real(start)) {
            box.starttime = start;
            if (read_real(end) && end > start) {
                box.endtime = end;
            }
        }
    }
    if (box.i2 > xnumber + 1 || box.j2 > ynumber + 1 || box.k2 > znumber + 1 || box.i1 <= 0 ||
        box.j1 <= 0 || box.k1 <= 0) {
        control_error(ExitStatus::input, "Input error for G %d in control", number);
    }
    // A box on the inflow ghost cells is the inflow concentration: one below 0 would carry
    // matter out of the reach through its inflow.
    if (box.i1 == 1 && box.value < 0.0) {
        control_error(ExitStatus::input,
                      "Input error for G %d in control - the inflow concentration %g must not be "
                      "below 0",
                      number, box.value);
    }
    Wqsource[WqsourceNo++] = box;
}

// G 19: a surface kept only to be written back to control.new.
void read_G19() {
    if (G19No >= G19_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G 19 in control\nNumber of data sets must not exceed 49\n");
    }
    int values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    read_ints(values, 8);
    expect_values(8);
    G19Record surface{values[0], values[1], values[2], values[3],
                      values[4], values[5], values[6], values[7]};
    if (outside(surface.side, 1, 3) || surface.a1 <= 0 || surface.b1 <= 0 ||
        surface_beyond_grid(surface.side, surface.position, surface.a2, surface.b2)) {
        control_error(ExitStatus::input, "Input error for G 19 in control");
    }
    G19rec[G19No++] = surface;
}

// G 20: the initial concentration of one sediment size in a box of cells.
void read_G20() {
    int values[7] = {0, 0, 0, 0, 0, 0, 0};
    read_ints(values, 7);
    ConcinitRecord box{values[0], values[1], values[2], values[3],
                       values[4], values[5], values[6], 0.0};
    read_real(box.value);
    expect_values(8);
    check_cell_box(20, box.i1, box.i2, box.j1, box.j2, box.k1, box.k2);
    if (outside(box.size, 1, nsizes) || outside(box.value, 0.0, HUGE_VAL)) {
        control_error(ExitStatus::input,
                      "Input error for G 20 in control\nError in one of two last numbers");
    }
    if (ConcinitNo >= CONCINIT_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G 20 in control\nToo many G 20 data sets");
    }
    Concinit[ConcinitNo++] = box;
}

// G 21: a surface through which the sediment computations sum the fluxes.
void read_G21() {
    if (FluxsurfaceNo >= FLUXSURFACE_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G 21 in control\nData sets must not exceed 19\n");
    }
    int values[6] = {0, 0, 0, 0, 0, 0};
    read_ints(values, 6);
    expect_values(6);
    FluxsurfaceRecord surface{values[0], values[1], values[2], values[3],
                              values[4], values[5], 0.0};
    if (outside(surface.side, -3, 3) || surface.side == 0 || surface.position <= 0 ||
        surface.a1 <= 0 || surface.b1 <= 0 ||
        surface_beyond_grid(std::abs(surface.side), surface.position, surface.a2, surface.b2)) {
        control_error(ExitStatus::input, "Input error for G 21 in control");
    }
    Fluxsurface[FluxsurfaceNo++] = surface;
}

// G 23: the vertical level of a box of columns (applied to levelgrid after the first pass).
void read_G23() {
    if (CellvalueNo >= CELLVALUE_RECORDS) {
        control_error(ExitStatus::input,
                      "Input error for G 23 in control\nData sets must not exceed 500\n");
    }
    int values[5] = {0, 0, 0, 0, 0};
    read_ints(values, 5);
    expect_values(5);
    CellvalueRecord box{values[0], values[1], values[2], values[3], values[4]};
    if (box.i2 > xnumber || box.i1 <= 0 || box.j1 <= 0 || box.j2 > ynumber || box.i2 < box.i1 ||
        box.j1 > box.j2 || outside(box.value, 1, znumber)) {
        control_error(ExitStatus::input, "Input error for G 23 in control");
    }
    Cellvalue[CellvalueNo++] = box;
}

// G 24: points whose values the results writer prints: a variable letter, a level and a size.
void read_G24() {
    int count = 0;
    read_int(count);
    expect_values(1);
    if (count > PLOTPOINT_RECORDS) {
        control_error(ExitStatus::input, "Too many points in G 24 data set\n");
    }
    PlotpointNo = count;
    for (int p = 0; p < count; p++) {
        // The letter is the first character that is not white space among at most ten.
        int letter = ' ';
        for (int taken = 0; taken < 10 && std::isspace(letter); taken++) {
            letter = std::fgetc(controlfile);
            if (letter == EOF) {
                break;
            }
        }
        PlotpointRecord& point = Plotpoint[p];
        point = PlotpointRecord{};
        point.letter = letter == EOF ? ' ' : static_cast<char>(letter);
        read_ints({&point.level, &point.size});
        expect_values(3 + 2 * p);
        // The letter q names a water-quality component (F 50 read before), the others a size.
        const int lastsize = point.letter == 'q' ? nwq - 1 : nsizes;
        if (outside(point.level, 0, znumber) || outside(point.size, 0, lastsize)) {
            control_error(ExitStatus::input, "Error in G 24 data set \n");
        }
    }
}

// G 40: the initial temperature profile, pairs of level and temperature.
void read_G40() {
    int count = 0;
    read_int(count);
    expect_values(1);
    if (outside(count, 1, G40_PAIRS)) {
        control_error(ExitStatus::input, "Input error for G 40 in control");
    }
    G40No = count;
    for (int p = 0; p < count; p++) {
        read_doubles({&G40pair[p].level, &G40pair[p].temperature});
        expect_values(3 + 2 * p);
    }
}

// G 50: ten switches of the flow computation. A wrong value is reported and kept: the switches
// only choose between serial and parallel forms of the same step.
void read_G50() {
    for (int n = 0; n < INTLIST_SIZE; n++) {
        bool read = read_int(intlist[n]);
        if (!read || outside(intlist[n], 0, 1)) {
            control_log("Error for G 50 data set in control file\n");
            control_log("Integer no. %d = %d\n", n, intlist[n]);
        }
    }
}

} // namespace

bool read_G(int number) {
    switch (number) {
    case 1:
        read_G1();
        return true;
    case 2:
        read_G2();
        return true;
    case 3:
        read_G3();
        return true;
    case 4:
        read_G4();
        return true;
    case 5:
        read_G5();
        return true;
    case 6:
        read_G6();
        return true;
    case 7:
        read_G7();
        return true;
    case 8:
        read_G8();
        return true;
    case 9:
        read_G9();
        return true;
    case 10:
    case 11:
        read_valuebox(number);
        return true;
    case 12:
        read_G12();
        return true;
    case 13:
        read_G13();
        return true;
    case 14:
        read_G14();
        return true;
    case 15:
        read_G15();
        return true;
    case 16:
        read_G16();
        return true;
    case 17:
    case 18:
        read_wqsource(number);
        return true;
    case 19:
        read_G19();
        return true;
    case 20:
        read_G20();
        return true;
    case 21:
        read_G21();
        return true;
    case 23:
        read_G23();
        return true;
    case 24:
        read_G24();
        return true;
    case 40:
        read_G40();
        return true;
    case 50:
        read_G50();
        return true;
    default:
        return false;
    }
}
