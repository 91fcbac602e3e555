// Data sets F 100 to F 307: the later options of the flow, turbulence, wall-law, sediment and
// parallel computation.
//
// Rows of plain values are read from the table by read_row; the data sets indexed by a
// sediment size (F 131, F 199), those with optional trailing values (F 174, F 207), the pause
// switch (F 156) and the thread count (F 206) have readers of their own.
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "setup/controlfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <omp.h>
#include <string>

namespace {

// ---- Derived values and messages of single rows ----

void log_stress_terms(int) {
    control_log("Including Stress terms\n");
}

void F106_given(int) {
    F106set = 1;
}

// F 220: the explicit algebraic stress models carry 22 stress components; an F 207 read
// later sets its own count.
void earsm_components(int) {
    if (earsmoption >= 10) {
        nstress = 22;
    }
}

// F 260: the flocculation source acts in bed-change method 2 only. The value is kept (F 37
// may stand later in the file), but the user learns that it may have no effect.
void flocculation_method(int) {
    if (flocculation > 0 && SedMethod != 2) {
        control_log("Warning: data set F 260 (flocculation) acts only with bed-change method 2\n"
                    "  F 37 is %d where F 260 is read\n",
                    SedMethod);
    }
}

// F 286: the wall laws relate bed shear to turbulent kinetic energy, tau = rho sqrt(c_mu) k,
// so rho sqrt(c_mu) (kg/m3) follows the constant read here.
void wall_cmu(int) {
    set_cmu(cmu);
}

void F307_given(int) {
    F307set = 1;
}

const std::vector<DataRow>& rows() {
    static const std::vector<DataRow> table = {
        {100, {value(stressterms, 0)}, log_stress_terms},
        {103, {value(roughnessoption, 0)}},
        {106, {value(slideangle, 0.0, 1e5)}, F106_given},
        {107, {value(F107switch, 0)}},
        {108, {value(F108value, 0.0)}},
        {109, {value(slopecorrA, 0.0), value(slopecorrB, 0.0), value(slopecorrC, 0.0, 1.0)}},
        {111, {value(sedroutine, 0)}},
        {113, {value(rhiechowvariant, 0)}},
        {115, {value(vegoption, 0)}},
        {116, {value(F116int, 0)}},
        {117, {value(F117int, 0)}},
        {118, {value(F118switch, 0)}},
        {119, {value(F119int, 0)}},
        {120, {value(nearboundswitch, 0)}},
        {121, {value(F121int, 0)}},
        {122, {value(F122int, 0)}},
        {125, {value(F125int, 0)}},
        {127, {value(F127int, 0)}},
        {129, {value(bedinterp, 0)}},
        {133, {value(F133value, 1e-10), value(F133switch, 1)}},
        {139, {value(nearboundA, 0.0), value(nearboundB, 0.0)}},
        {142, {value(surfacecriterion, 1e-10)}},
        {143, {value(F143switch, 0)}},
        {144, {value(F144switch, 0), value(F144value)}},
        {145, {value(F145int, 0)}},
        {146, {value(F146switch, 0)}},
        {149, {value(diffusionfactorA, 0.0), value(diffusionfactorB, 0.0)}},
        {150, {value(nearboundint1, 0), value(nearboundint2, 0)}},
        {151, {value(movebedmode, 0), value(mindepth)}},
        {154, {value(F154switch, 0), value(F154value)}},
        {155, {value(F155int1, 0), value(F155int2, 0)}},
        {158, {value(F158switch, 0), value(F158value)}},
        {161, {value(F161switch, 0)}},
        {164, {value(F164switch)}},
        {167, {value(F167switch, 0)}},
        {169, {value(critshearoption), value(critshearvalue)}},
        {173, {value(F173switch)}},
        {176, {value(F176switch), value(F176value)}},
        {182, {value(optionB)}},
        {185, {value(F185option), value(F185value)}},
        {189, {value(F189option), value(F189value)}},
        {190, {value(F190int)}},
        {194, {value(F194value)}},
        {195, {value(kswall1), value(kswall2)}},
        {196, {value(F196switch)}},
        {197, {value(F197switch)}},
        {198, {value(slideoption2)}},
        {200, {value(initturb, 0), value(initk, 0.0), value(initeps, 0.0)}},
        {208, {value(timescheme)}},
        {211, {value(convcriterion, 0.0)}},
        {212, {value(extraoutput, 0)}},
        {220, {value(earsmoption, 0)}, earsm_components},
        {228, {value(walllaw2, 0)}},
        {233, {value(F233switch)}},
        {240,
         {value(slopeoption, 0), value(slopeint2, 0), value(slopeint3, 0), value(slopeangle1),
          value(slopeangle2), value(slopevalue6), value(slopevalue7)},
         nullptr,
         true},
        {242, {value(F242int, 0)}},
        {243, {value(bedgradconc, 0)}},
        {260, {value(flocculation, 0)}, flocculation_method},
        {286, {value(cmu, 0.0)}, wall_cmu},
        {288, {value(F288switch, 0)}},
        {300, {value(gssweepsF300, 0), value(F300int2, 0)}},
        {302, {value(F302int, 0)}},
        {303, {value(F303option, 0)}},
        {304, {value(F304int, 0)}},
        {307, {value(wallfactor, 0.0), value(F307b, 0.0)}, F307_given},
    };
    return table;
}

// F 131: cohesion of one sediment size, the size first.
void read_F131() {
    int size = 0;
    if (!read_int(size) || size <= 0 || size > 20) {
        control_error(ExitStatus::input, "Error for F 131 in control - index\n");
    }
    double value = cohesion[size];
    if (!read_real(value) || !(value >= 0.0)) {
        control_error(ExitStatus::input, "Error for F 131 in control - negative cohesion\n");
    }
    cohesion[size] = value;
}

// F 156: the pause switch is run state, shared with the window and the calculations. A pause
// (3) would hold the three-dimensional flow before its wall laws, and neither the window nor the
// batch program has anything that resumes it: such a run would wait for ever, so 3 is refused
// here, before any computation, instead of letting the run hang.
void read_F156() {
    int value = PauseFlag;
    if (!read_int(value) || value < 0) {
        F_error(156);
    }
    if (value == 3) {
        control_error(ExitStatus::input,
                      "Error for F 156 in control - 3 would pause the computation with nothing "
                      "to resume it; use 0\n");
    }
    PauseFlag = value;
}

// F 174: the first option must be given; each of the others is 0 when it is missing. A
// negative first or second value is a count (periodic-inflow iterations after convergence,
// recirculations of the last suspended-load pass) that the computations negate, so both lie
// within -INT_MAX..INT_MAX; the third and fourth only choose variants.
void read_F174() {
    constexpr double COUNT_LIMIT = std::numeric_limits<int>::max();
    if (!read_int(F174a) || outside(F174a, -COUNT_LIMIT, COUNT_LIMIT)) {
        F_error(174);
    }
    for (int* option : {&F174b, &F174c, &F174d}) {
        if (!read_int(*option)) {
            *option = 0;
        }
    }
    if (outside(F174b, -COUNT_LIMIT, COUNT_LIMIT)) {
        F_error(174);
    }
}

// F 199: Schmidt number per sediment size from size 1 on; the values end where a read
// fails, and the sizes after that keep theirs. The sizes G 1 admits all have an entry.
void read_F199() {
    int last = std::min(nsizes, NSIZES_TABLE - 1);
    for (int n = 1; n <= last; n++) {
        double value = 0.0;
        if (!read_real(value)) {
            return;
        }
        if (!(value > 0.0 && value <= 50.0)) {
            F_error(199);
        }
        // The offset keeps the reciprocal finite for the tiniest positive values.
        invschmidt[n] = 1.0 / (value + 1e-20);
    }
}

// F 206: threads of the parallel regions, never more than the runtime offers. 0 leaves the
// regions serial (the runtime is set to one thread after the first pass); a negative count
// has no meaning and is refused. A count above what the runtime offers (the cores, or
// OMP_NUM_THREADS) is cut to it, and the run says so.
void read_F206() {
    if (!read_int(NumChunks) || NumChunks < 0) {
        F_error(206);
    }
    int available = omp_get_max_threads();
    control_log("Max. number of threads: %d, value F 206: %d\n", available, NumChunks);
    if (NumChunks > available) {
        notice("Notice: F 206 in control (line %d) asks for %d threads, OpenMP offers %d (the "
               "cores of this machine, or OMP_NUM_THREADS): the run uses %d",
               text_line(controlfile), NumChunks, available, available);
    }
    NumChunks = std::min(NumChunks, available);
    if (NumChunks > 0) {
        omp_set_dynamic(0);
        omp_set_num_threads(NumChunks);
    }
    control_log("Using %d threads\n", NumChunks);
}

// F 207: stress model and number of components, then optionally the iteration from which
// the model acts and the value read by the diffusivity.
void read_F207() {
    if (!read_int(stressmodel) || !read_int(nstress) || nstress < 0) {
        F_error(207);
    }
    if (read_int(F207c)) {
        read_int(F207d);
    }
}

} // namespace

bool read_F100(int number) {
    switch (number) {
    case 131:
        read_F131();
        return true;
    case 156:
        read_F156();
        return true;
    case 174:
        read_F174();
        return true;
    case 199:
        read_F199();
        return true;
    case 206:
        read_F206();
        return true;
    case 207:
        read_F207();
        return true;
    default:
        break;
    }
    for (const DataRow& row : rows()) {
        if (row.number == number) {
            read_row(row, F_message(number).c_str());
            return true;
        }
    }
    return false;
}
