// Writers of control files in the syntax that kread reads: the first control file of a new
// project (makecontrol) and the current parameters (writecontrol, control.new).
#include "setup/setup.h"

#include "common/atomicfile.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "setup/controlfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// Text of a value that a formatted read ("%lf") turns back into the same double: six decimals
// where they carry the value, otherwise 17 significant digits, which identify any double.
// Six decimals alone would turn a time step of 1e-12 s into 0, which the reader refuses, and
// would move small roughness heights or grain diameters on every save.
struct Number {
    char text[400]; // "%lf" of the largest double has 309 digits before the point
};

Number exact(double value) {
    Number number{};
    std::snprintf(number.text, sizeof number.text, "%lf", value);
    if (std::strtod(number.text, nullptr) != value) {
        std::snprintf(number.text, sizeof number.text, "%.17g", value);
    }
    return number;
}

bool within(double value, double low, double high) {
    return value >= low && value <= high;
}

// Records 1..count of a table of the given room; a count beyond the room writes the room.
int records(int count, int room) {
    return std::clamp(count, 0, room);
}

// control.new cannot be created or completed: the user is told which file, and the process
// ends as it does for the first control file.
[[noreturn]] void fail_controlnew() {
    set_statustext("cannot open file 'control.new' ");
    boogie_printf("Error, cannot write file 'control.new'\n");
    noruk_exit(ExitStatus::project_file);
}

// Most characters that the reader takes as the title behind the key T.
constexpr int TITLE_READ = 28;

// T: the stored title characters directly behind the key and then the line end, so that the
// reader takes back exactly these characters (the separating blank it stored first among
// them) and adds its own closing blank again. A comment behind the title, or blanks in front
// of it, would be read into the title and push it further right on every save until it fell
// out of the characters the reader takes. Characters beyond those the reader takes, or behind
// one that is not printable, would be scanned as free text, where a capital starts a data set;
// they are not written.
void write_title(FILE* out) {
    // The printable characters from entry 1 on, with room for the blank that the reader puts
    // behind the most characters it takes.
    int length = 0;
    while (length <= TITLE_READ && title[length + 1] != '\0' &&
           std::isprint(static_cast<unsigned char>(title[length + 1]))) {
        length++;
    }
    // That closing blank is the reader's, not part of the title.
    if (length > 0 && title[length] == ' ') {
        length--;
    }
    std::fputc('T', out);
    std::fwrite(title + 1, 1, std::min(length, TITLE_READ), out);
    std::fputc('\n', out);
}

// F 7: the option letters as stored, up to the first character that is not printable (kept
// inside the line). An entry behind that one was left by an earlier F 7 and was not read by
// the last one: written, it would stand at the start of the next line, where a capital or a
// digit would be read as a data set, so it is written as a blank like an entry the reader
// never filled.
void write_runoptions(FILE* out) {
    std::fprintf(out, "F 7");
    bool ended = false;
    for (int n = 1; n <= 8; n++) {
        char c = runoptions[n];
        std::fputc(ended || c == '\0' ? ' ' : c, out);
        ended = ended || c == '\0' || !std::isprint(static_cast<unsigned char>(c));
    }
    std::fprintf(out, "   run options\n");
}

// T and the F data sets.
void write_options(FILE* out) {
    write_title(out);
    if (debugmode == 'C' || debugmode == 'D') {
        std::fprintf(out, "F 1 %c\n", debugmode);
    }
    // F 2: the reader stores the character right behind the number as the first step letter
    // (as a rule the separating blank). Writing every stored character directly behind the
    // number gives the reader back the same letters in the same places, however often the
    // file is saved and read again.
    std::fprintf(out, "F 2");
    for (int n = 0; n < RUNLETTERS_SIZE; n++) {
        std::fputc(runletters[n], out);
    }
    std::fprintf(out, "        run choice\n");
    if (!(within(morphrelax, 0.499, 0.501) && morphiter == 500 &&
          within(morphcriterion, 9.9e-6, 1.01e-5))) {
        std::fprintf(out, "F 4 %s %d %s    morphology data\n", exact(morphrelax).text, morphiter,
                     exact(morphcriterion).text);
    }
    if (!(within(bedconcA, 0.0149, 0.0151) && within(bedconcB, 1.49, 1.51) &&
          within(bedconcC, 0.29, 0.31))) {
        std::fprintf(out, "F 6 %s %s %s\n", exact(bedconcA).text, exact(bedconcB).text,
                     exact(bedconcC).text);
    }
    write_runoptions(out);
    if (!within(F8value, 0.09, 0.11)) {
        std::fprintf(out, "F 8 %s\n", exact(F8value).text);
    }
    if (!within(inflowturbfactor, 0.99, 1.01)) {
        std::fprintf(out, "F 9 %s\n", exact(inflowturbfactor).text);
    }
    if (sedformula != 'R') {
        std::fprintf(out, "F 10 %c   sediment formula\n", sedformula);
    }
    if (!(within(sedgravity, 2.64, 2.66) && within(shieldscrit, 0.046, 0.048))) {
        std::fprintf(out, "F 11 %s %s\n", exact(sedgravity).text, exact(shieldscrit).text);
    }
    if (!within(schmidt, 0.99, 1.01)) {
        std::fprintf(out, "F 12 %s\n", exact(schmidt).text);
    }
    // The roughness height as the user gave it: the boundary set-up puts the Manning value into
    // ksbed, which must not come back as a uniform roughness. A height that is not positive is
    // the reader's mark of "not given".
    if (F16value > 0.0) {
        std::fprintf(out, "F 16 %s   roughness in meters\n", exact(F16value).text);
    }
    if (timestep > 1e-10) {
        std::fprintf(out, "F 17 %s time step in seconds\n", exact(timestep).text);
    }
    if (!within(rhiechowrelax, 0.99, 1.01)) {
        std::fprintf(out, "F 21 %s rhiechow relaxation\n", exact(rhiechowrelax).text);
    }
    if (accelfactor > 0.0) {
        std::fprintf(out, "F 23 %s %s accellerated deposition\n", exact(accelfactor).text,
                     exact(accelB).text);
    }
    if (optionP == 1) {
        std::fprintf(out, "F 25 %s %s %s %s %d\n", exact(porosityA).text, exact(porosityB).text,
                     exact(porosityC).text, exact(porosityD).text, vegmodel);
    }
    if (!within(activelayer, 0.499, 0.501)) {
        std::fprintf(out, "F 26 %s\n", exact(activelayer).text);
    }
    if (sedSOU == 1) {
        std::fprintf(out, "F 27 1\n");
    }
    // F 30: all six flags, so that a single non-zero flag is not lost.
    bool anyflag = false;
    for (int n = 0; n < 6; n++) {
        anyflag = anyflag || bedconcflags[n] != 0;
    }
    if (anyflag) {
        std::fprintf(out, "F 30 %d %d %d %d %d %d\n", bedconcflags[0], bedconcflags[1],
                     bedconcflags[2], bedconcflags[3], bedconcflags[4], bedconcflags[5]);
    }
    // F 33 also for the inner iterations of a steady run (the water-quality loop makes that
    // many), with the smallest step the reader takes where the step is shorter.
    if (timestep > 1e-20 || InnerIter != 1) {
        std::fprintf(out, "F 33 %s %d\n", exact(std::max(timestep, 1e-20)).text, InnerIter);
    }
    if (surface_free()) {
        std::fprintf(out, "F 36 %d\n", surfacemode);
    }
    if (SedMethod != 0) {
        std::fprintf(out, "F 37 %d\n", SedMethod);
    }
    if (twodim != 0) {
        std::fprintf(out, "F 44 %d\n", twodim);
    }
    if (pressuresourcemode != 1) {
        std::fprintf(out, "F 46 %d\n", pressuresourcemode);
    }
    if (!within(interpolfactor, 0.049, 0.051)) {
        std::fprintf(out, "F 47 %s \n", exact(interpolfactor).text);
    }
    if (resultformat != 0) {
        std::fprintf(out, "F 48 %d\n", resultformat);
    }
    if (nwq > 0) {
        std::fprintf(out, "F 50 %d\n", nwq);
    }
    // F 53 always: its reader's defaults are 100 100 1 1, so leaving out 100 100 100 1 (as
    // if it were the default) would bring the force-log interval back as 1.
    std::fprintf(out, "F 53 %d %d %d %d\n", outinterval1, resultinterval, forceinterval,
                 timeointerval);
    if (innercriterion > 1.1e-7) {
        std::fprintf(out, "F 54 %s\n", exact(innercriterion).text);
    }
    if (!within(maxbedconc, 0.29, 0.31)) {
        std::fprintf(out, "F 55 %s\n", exact(maxbedconc).text);
    }
}

// G 1 to G 19 with L, which stands among them.
void write_grid(FILE* out) {
    std::fprintf(out, "G 1 %d %d %d %d    grid and array sizes\n", xnumber, ynumber, znumber,
                 nsizes);
    std::fprintf(out, "G 3");
    for (int k = 1; k <= records(znumber, ZDISTRIBUTION_SIZE - 1); k++) {
        std::fprintf(out, " %s", exact(zdistribution[k]).text);
    }
    std::fprintf(out, "  vertical grid distribution\n");
    if (surfaceint1 > 0) {
        std::fprintf(out, "G 6 %d %d %d %s %s\n", surfaceint1, surfaceint2, surfaceint3,
                     exact(surfacerelax).text, exact(surfaceres).text);
    }
    for (int r = 1; r <= records(IONo, IO_RECORDS); r++) {
        const InOutSurface& s = IO[r];
        std::fprintf(out, "G 7 %d %d %d %d %d %d %d %d %s %s %s %s\n", s.type, s.side, s.a1, s.a2,
                     s.b1, s.b2, s.paralell, s.update, exact(s.Q).text, exact(s.ex).text,
                     exact(s.ey).text, exact(s.ez).text);
    }
    for (int r = 1; r <= records(G8No, G8_RECORDS); r++) {
        const G8Record& box = G8rec[r];
        std::fprintf(out, "G 8 %d %d %d %d %d %d %s %s %s\n", box.i1, box.i2, box.j1, box.j2,
                     box.k1, box.k2, exact(box.u).text, exact(box.v).text, exact(box.w).text);
    }
    for (int r = 1; r <= records(inflowfracNo, INFLOWFRAC_RECORDS); r++) {
        std::fprintf(out, "G 12 %d", inflowfrac[r].n);
        for (int size = 1; size <= records(nsizes, INFLOWFRAC_SIZES); size++) {
            std::fprintf(out, " %s", exact(inflowfrac[r].fraction[size]).text);
        }
        std::fprintf(out, "\n");
    }
    for (int r = 1; r <= records(OutblockNo, OUTBLOCK_RECORDS); r++) {
        const OutblockRecord& box = Outblock[r];
        std::fprintf(out, "G 13 %d %d %d %d %d %d %d\n", box.type, box.i1, box.i2, box.j1, box.j2,
                     box.k1, box.k2);
    }
    if (std::fabs(G15value - 1.0) > 1e-7) {
        std::fprintf(out, "G 15 %s\n", exact(G15value).text);
    }
    if (contourmode > 0) {
        std::fprintf(out, "L %d", contourmode);
        for (int n = 0; n < records(contourmode, CONTOUR_VALUES); n++) {
            std::fprintf(out, " %s", exact(contourvalue[n]).text);
        }
        std::fprintf(out, "\n");
    }
    for (int r = 0; r < records(G19No, G19_RECORDS); r++) {
        const G19Record& s = G19rec[r];
        std::fprintf(out, "G 19 %d %d %d %d %d %d %d %d\n", s.position, s.side, s.a1, s.a2, s.b1,
                     s.b2, s.extra1, s.extra2);
    }
}

// P 2, P 3 and the S and I data sets of every size that has a grain diameter.
void write_views_and_sediment(FILE* out) {
    std::fprintf(out, "P 2 %s %s %s %s %s\n", exact(P2a).text, exact(P2b).text, exact(P2c).text,
                 exact(P2d).text, exact(P2e).text);
    // The depth-averaged computation shows level 0, which P 3 does not accept; F 44 sets the
    // level to 0 again when the file is read.
    std::fprintf(out, "P 3 %d %d %d %d \n", plotsection, plotprofile, std::max(plotlevel, 1),
                 plotsize);
    int sizes = records(nsizes, static_cast<int>(std::size(diameter)) - 1);
    for (int size = 1; size <= sizes; size++) {
        if (diameter[size] > 1e-9) {
            std::fprintf(out, "S %d %s %s\n", size, exact(diameter[size]).text,
                         exact(fallvelocity[size]).text);
        }
    }
    for (int size = 1; size <= sizes; size++) {
        if (diameter[size] > 1e-9) {
            std::fprintf(out, "I %d %s\n", size, exact(inflowconc[size]).text);
        }
    }
}

// W 1 to W 7 (W 5 is left out) and the solver settings K.
void write_water_and_solvers(FILE* out) {
    std::fprintf(out, "W 1 %s %s %s\n", exact(manningall).text, exact(discharge).text,
                 exact(waterlevel).text);
    std::fprintf(out, "W 2 %d", W2No);
    for (int n = 1; n <= records(W2No, W2LIST_SIZE - 1); n++) {
        std::fprintf(out, " %d", W2list[n]);
    }
    std::fprintf(out, "\n");
    if (MBNo > 0) {
        std::fprintf(out, "W 3 %d", MBNo);
        for (int b = 1; b <= records(MBNo, MB_JOINTS); b++) {
            std::fprintf(out, " %d %d", MBfirst[b], MBsecond[b]);
        }
        std::fprintf(out, "\n");
    }
    for (int r = 1; r <= records(MWallNo, MWALL_RECORDS); r++) {
        const MWallRecord& wall = MWall[r];
        std::fprintf(out, "W 4 %d %d %d %d %d %d %d\n", wall.dir, wall.posneg, wall.node, wall.A1,
                     wall.A2, wall.B1, wall.B2);
    }
    for (int p = 1; p <= records(nnomove, NOMOVE_POINTS); p++) {
        std::fprintf(out, "W 6 %d %d\n", nomovei[p], nomovej[p]);
    }
    // W 7 in the order the reader takes it: type, then the point.
    for (int r = 1; r <= records(nattract, ATTRACT_RECORDS); r++) {
        const AttractRecord& a = Attract[r];
        std::fprintf(out, "W 7 %d %d %d %s %s\n", a.type, a.i, a.j, exact(a.c1).text,
                     exact(a.c2).text);
    }
    std::fprintf(out, "K 1 %ld %ld\n", MaxIter, surfaceinterval);
    std::fprintf(out, "K 2 %d %d\n", K2first, koordinaformat);
    std::fprintf(out, "K 3 ");
    for (int e = EQ_U; e <= EQ_EPSILON; e++) {
        std::fprintf(out, "%s ", exact(relax[e]).text);
    }
    std::fprintf(out, "\n");
    const int* perequation[] = {nsweeps, blockcorr, scheme};
    for (int set = 0; set < 3; set++) {
        std::fprintf(out, "K %d ", 4 + set);
        for (int e = EQ_U; e <= EQ_EPSILON; e++) {
            std::fprintf(out, "%d ", perequation[set][e]);
        }
        std::fprintf(out, "\n");
    }
    if (simplec_coupling()) {
        std::fprintf(out, "K 9 N\n");
    }
    // The column solver keeps its letter: a run continued from control.new must solve as this one
    // did. Every other letter but Y chooses the line solver, written N.
    if (column_gauss_seidel()) {
        std::fprintf(out, "K 10 %c\n", COLUMN_SOLVER);
    } else if (!point_gauss_seidel()) {
        std::fprintf(out, "K 10 N\n");
    }
}

// The data sets that the reader took and that are not written from the parameters, as read.
void write_kept_datasets(FILE* out) {
    for (const std::string& text : keptdatasets) {
        std::fprintf(out, "%s\n", text.c_str());
    }
}

} // namespace

bool writecontrol_writes(char key, int number) {
    // The data sets that the writers above write, by key and number.
    static constexpr int F_WRITTEN[] = {1,  2,  4,  6,  7,  8,  9,  10, 11, 12, 16, 17, 21, 23, 25,
                                        26, 27, 30, 33, 36, 37, 44, 46, 47, 48, 50, 53, 54, 55};
    static constexpr int G_WRITTEN[] = {1, 3, 6, 7, 8, 12, 13, 15, 19};
    static constexpr int P_WRITTEN[] = {2, 3};
    static constexpr int W_WRITTEN[] = {1, 2, 3, 4, 6, 7};
    static constexpr int K_WRITTEN[] = {1, 2, 3, 4, 5, 6, 9, 10};
    auto among = [number](const auto& numbers) {
        return std::find(std::begin(numbers), std::end(numbers), number) != std::end(numbers);
    };
    switch (key) {
    case 'T':
    case 'L':
    case 'S':
    case 'I':
        return true;
    case 'F':
        return among(F_WRITTEN);
    case 'G':
        return among(G_WRITTEN);
    case 'P':
        return among(P_WRITTEN);
    case 'W':
        return among(W_WRITTEN);
    case 'K':
        return among(K_WRITTEN);
    default:
        return false;
    }
}

// control.new: the parameters as they stand now, in the syntax kread reads. A data set of the
// writers above is left out where its value is the reader's default, so the file read as
// control gives back these values and the defaults of everything it does not hold; every other
// data set that the control file held follows as it was read. The file appears complete or not
// at all; when it cannot be written the process ends.
void writecontrol() {
    AtomicFile control("control.new");
    if (!control.is_open()) {
        fail_controlnew();
    }
    FILE* out = control.get();
    write_options(out);
    write_grid(out);
    write_views_and_sediment(out);
    write_water_and_solvers(out);
    write_kept_datasets(out);
    if (!control.commit()) {
        fail_controlnew();
    }
}

// A minimal first control file: grid sizes, grid lines evenly spread from bed to surface, the
// W 1 values, three cross-sections for the initial water surface and the iteration limits.
void makecontrol() {
    AtomicFile control("control");
    if (!control.is_open()) {
        set_statustext("cannot open file 'control' ");
        noruk_exit(ExitStatus::project_file);
    }
    for (int k = 1; k <= znumber && k < ZDISTRIBUTION_SIZE; k++) {
        zdistribution[k] = znumber > 1 ? 100.0 * (k - 1) / (znumber - 1) : 100.0;
    }
    W2No = 3;
    W2list[1] = 1;
    W2list[2] = xnumber / 2;
    W2list[3] = xnumber;

    FILE* out = control.get();
    std::fprintf(out, "T   %s                             title field \n", title + 1);
    std::fprintf(out, "G 1 %d %d %d %d     grid and array sizes\n", xnumber, ynumber, znumber,
                 nsizes);
    std::fprintf(out, "G 3");
    for (int k = 1; k <= znumber && k < ZDISTRIBUTION_SIZE; k++) {
        std::fprintf(out, " %lf", zdistribution[k]);
    }
    std::fprintf(out, "      vertical grid distribution\n");
    // The dialog's values come back as given, also where six decimals would round them.
    std::fprintf(out, "W 1 %s %s %s\n", exact(manningall).text, exact(discharge).text,
                 exact(waterlevel).text);
    std::fprintf(out, "W 2 %d", 3);
    for (int n = 1; n <= 3; n++) {
        std::fprintf(out, " %d", W2list[n]);
    }
    std::fprintf(out, "\n");
    std::fprintf(out, "K 1 %ld %ld\n", 40000L, 60000L);
    std::fprintf(out, "K 2 0 1\n");
    if (!control.commit()) {
        set_statustext("cannot open file 'control' ");
        noruk_exit(ExitStatus::project_file);
    }
}
