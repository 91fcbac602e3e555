// The control-file writers: control.new of the current parameters and the first control file
// of a new project. What they write must read back through kread to the values it was written
// from, and to the defaults of every parameter that control.new leaves out.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Reads a control file of an xpoints x ypoints grid (its G 1 stands before every data set that
// is tested against the grid sizes, so none sees the sizes of a start-up scan).
void read_control(const std::string& text, int xpoints, int ypoints) {
    read_control_project(text, xpoints, ypoints);
}

// Writes control.new of the parameters in memory and returns its text.
std::string write_controlnew() {
    writecontrol();
    return read_file("control.new");
}

// Reads a control.new as the control file of a fresh project directory.
void read_back(const std::string& controlnew, int xpoints, int ypoints) {
    ProjectDir project;
    read_control(controlnew, xpoints, ypoints);
}

std::string blanks(int count) {
    return std::string(count, ' ');
}

bool has_line_starting(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0 || text.find("\n" + start) != std::string::npos;
}

} // namespace

// Defaults but for the grid, the sediment sizes and the water-flow start values: only the lines
// that are always written, with the values that the reader gives without the data sets.
TEST(WriteControl, DefaultParametersGiveTheAlwaysWrittenLines) {
    ProjectDir project;
    read_control("T flume\n"
                 "G 1 5 5 5 2\n"
                 "G 3 0 25 50 75 100\n"
                 "S 1 0.002 0.1\n"
                 "S 2 0.001 0.05\n"
                 "W 1 40 2.5 1.25\n"
                 "W 2 3 1 3 5\n",
                 5, 5);
    const std::string expected =
        // The stored title " flume" (its separating blank first) directly behind the key.
        std::string("T flume\n") +
        // F 2: the twenty blanks of no step letters, directly behind the number.
        "F 2" + blanks(20) + blanks(8) + "run choice\n" +
        // F 7: eight entries that no option letter filled.
        "F 7" + blanks(8) + "   run options\n" +
        // The output intervals are always written.
        "F 53 100 100 1 1\n"
        "G 1 5 5 5 2    grid and array sizes\n"
        "G 3 0.000000 25.000000 50.000000 75.000000 100.000000  vertical grid distribution\n"
        "P 2 1.000000 1.000000 1.000000 0.000000 0.250000\n"
        "P 3 2 2 2 1 \n"
        "S 1 0.002000 0.100000\n"
        "S 2 0.001000 0.050000\n"
        "I 1 0.000000\n"
        "I 2 0.000000\n"
        "W 1 40.000000 2.500000 1.250000\n"
        "W 2 3 1 3 5\n"
        "K 1 40000 50000\n"
        "K 2 0 1\n"
        "K 3 0.800000 0.800000 0.800000 0.200000 0.500000 0.500000 \n"
        "K 4 1 1 1 5 1 1 \n"
        "K 5 0 0 0 0 0 0 \n"
        "K 6 0 0 0 0 0 0 \n";
    EXPECT_EQ(write_controlnew(), expected);
}

// Single data sets: the line control.new holds (or that it holds none) and what the line gives
// when control.new is read as the control file.
TEST(WriteControl, EdgeCasesReadBack) {
    struct Case {
        const char* given; // data set of the control file
        const char* line;  // the line control.new holds
        bool written;      // false: no line starts with line
        void (*check)();   // the parameters after reading control.new back
    };
    const Case cases[] = {
        // Below the default criterion: left out, the default comes back.
        {"F 54 1e-8\n", "F 54", false, [] { EXPECT_EQ(innercriterion, 1e-7); }},
        // Only the second-order upwind choice 1 is written.
        {"F 27 2\n", "F 27", false, [] { EXPECT_EQ(sedSOU, 0); }},
        // A force-log interval of 100 is no default: it comes back.
        {"F 53 100 100 100 1\n", "F 53 100 100 100 1\n", true,
         [] { EXPECT_EQ(forceinterval, 100); }},
        // The option letters with their line end: the line end stays inside the F 7 line, the
        // four entries behind it were never filled and are written as blanks.
        {"F 7 NB\n", "F 7 NB\n       run options\n", true,
         [] {
             EXPECT_EQ(std::string(runoptions + 1, 4), " NB\n");
             EXPECT_EQ(runoptions[5], '\0');
             EXPECT_EQ(optionN, 1);
             EXPECT_EQ(optionB, 1);
         }},
        // One non-zero flag among six is enough for all six to be written.
        {"F 30 1 0 2 3 4 5\n", "F 30 1 0 2 3 4 5\n", true,
         [] {
             const int flags[] = {1, 0, 2, 3, 4, 5};
             for (int n = 0; n < 6; n++) {
                 EXPECT_EQ(bedconcflags[n], flags[n]) << n;
             }
         }},
        {"F 30 0 0 0 0 0 3\n", "F 30 0 0 0 0 0 3\n", true, [] { EXPECT_EQ(bedconcflags[5], 3); }},
        // The column solver is kept (a run continued from control.new solves as this one did);
        // any other letter but Y is the line solver.
        {"K 10 C\n", "K 10 C\n", true, [] { EXPECT_EQ(pointsolver, COLUMN_SOLVER); }},
        {"K 10 L\n", "K 10 N\n", true,
         [] { EXPECT_FALSE(point_gauss_seidel() || column_gauss_seidel()); }},
        // A roughness height of 0 is no user value; the reader's mark of "not given" comes back.
        {"F 16 0\n", "F 16", false, [] { EXPECT_EQ(ksbed, -2.0); }},
        {"F 16 0.05\n", "F 16 0.050000   roughness in meters\n", true,
         [] {
             EXPECT_EQ(ksbed, 0.05);
             EXPECT_EQ(F16value, 0.05);
         }},
        // The depth-averaged view level 0 is written as 1; F 44 sets it to 0 again.
        {"F 44 1\nP 3 2 3 4 1\n", "P 3 2 3 1 1 \n", true,
         [] {
             EXPECT_EQ(twodim, 1);
             EXPECT_EQ(plotlevel, 0);
             EXPECT_EQ(plotprofile, 3);
         }},
        // Step letters keep their places: the stored separating blank is the only one.
        {"F 2 IWS\n", "F 2 IWS\n", true, [] { EXPECT_EQ(std::string(runletters, 6), " IWS\n "); }},
        // A title comes back as it was read, its capital S inside the title and not the key of a
        // sediment data set.
        {"T abcdefghijklmnopqrstuvwx S\n", "T abcdefghijklmnopqrstuvwx S\n", true,
         [] {
             EXPECT_STREQ(title + 1, " abcdefghijklmnopqrstuvwx S ");
             EXPECT_EQ(diametersread, 0);
         }},
        // The 28 characters that the reader takes, the last of them a blank: none is lost and
        // the reader's closing blank is not added to them.
        {"T abcdefghijklmnopqrstuvwxyz  and more\n", "T abcdefghijklmnopqrstuvwxyz \n", true,
         [] { EXPECT_STREQ(title + 1, " abcdefghijklmnopqrstuvwxyz  "); }},
        // Entries that an earlier F 7 left behind the line end of the last one are not written:
        // at the start of the next line "N12" would be read as the bed-composition data set 12.
        {"F 7 ABCN12\nF 7 E\n", "F 7 E\n        run options\n", true,
         [] {
             EXPECT_EQ(optionE, 1);
             EXPECT_EQ(std::string(runoptions + 1, 3), " E\n");
             EXPECT_EQ(runoptions[4], '\0');
             EXPECT_EQ(bedfracNo, 0);
         }},
        // A time step that six decimals would print as 0 (refused by F 17 and F 33).
        {"F 33 3e-9 4\n", "F 17 3e-09 time step in seconds\nF 33 3e-09 4\n", true,
         [] {
             EXPECT_EQ(timestep, 3e-9);
             EXPECT_EQ(InnerIter, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ProjectDir project;
        read_control(std::string("G 1 5 5 5 1\nG 3 0 25 50 75 100\n") + c.given, 5, 5);
        std::string controlnew = write_controlnew();
        if (c.written) {
            EXPECT_NE(controlnew.find(c.line), std::string::npos) << controlnew;
        } else {
            EXPECT_FALSE(has_line_starting(controlnew, c.line)) << controlnew;
        }
        read_back(controlnew, 5, 5);
        c.check();
    }
}

namespace {

// A control file with every data-set family that control.new writes, with values away from
// the defaults and from the windows within which control.new leaves a data set out, and data
// sets of every other family, which control.new never writes. Several values need more than
// six decimals.
const std::string RICH_CONTROL = "T flume with groynes\n"
                                 "G 1 6 5 5 2\n"
                                 "G 3 0 12.5 33.3333333333 70 100\n"
                                 "F 1 D\n"
                                 "F 2 IWS\n"
                                 "F 4 0.7 300 2.5e-6\n"
                                 "F 6 0.02 1.7 0.25\n"
                                 "F 7 PABCEGZ\n"
                                 "F 8 0.3\n"
                                 "F 9 1.5\n"
                                 "F 10 E\n"
                                 "F 11 2.3 0.05\n"
                                 "F 12 0.7\n"
                                 "F 16 0.0123456789\n"
                                 "F 21 0.6\n"
                                 "F 23 0.25 0.125\n"
                                 "F 25 0.4 1.5 0.3 0.7 2\n"
                                 "F 26 0.35\n"
                                 "F 27 1\n"
                                 "F 30 0 1 0 0 0 2\n"
                                 "F 33 3e-9 7\n"
                                 "F 36 2\n"
                                 "F 37 1\n"
                                 "F 44 1\n"
                                 "F 46 3\n"
                                 "F 47 0.0625\n"
                                 "F 48 5\n"
                                 "F 50 2\n"
                                 "F 53 10 20 30 40\n"
                                 "F 54 1e-5\n"
                                 "F 55 0.45\n"
                                 "G 6 2 3 4 0.5 0.001\n"
                                 "G 7 0 1 2 5 2 5 2 0 12.5 0.6 0.8 0\n"
                                 "G 7 1 -1 2 5 2 5 0 1 12.5 1 0 0\n"
                                 "G 8 2 3 2 4 2 5 0.1 0.2 0.3\n"
                                 "G 12 1 0.25 0.75\n"
                                 "G 13 1 2 3 2 4 2 5\n"
                                 "G 15 2.5\n"
                                 "L 3 0.5 1.25 2\n"
                                 "G 19 2 1 1 5 1 5 7 8\n"
                                 "P 2 2 3 4 0.5 0.125\n"
                                 "P 3 3 4 5 2\n"
                                 "S 1 0.002 0.15\n"
                                 "S 2 0.000345678 0.0123\n"
                                 "I 1 0.001\n"
                                 "I 2 0.0005\n"
                                 "W 1 33.3 12.5 1.25\n"
                                 "W 2 3 1 3 6\n"
                                 "W 3 1 2 2\n"
                                 "W 4 1 1 3 2 4 2 5\n"
                                 "W 6 2 3\n"
                                 "W 6 4 4\n"
                                 "W 7 1 3 2 0.5 0.25\n"
                                 "K 1 1234 567\n"
                                 "K 2 2 1\n"
                                 "K 3 0.7 0.6 0.5 0.3 0.4 0.45\n"
                                 "K 4 2 3 4 6 1 2\n"
                                 "K 5 1 0 2 0 1 0\n"
                                 "K 6 1 1 3 0 2 0\n"
                                 "K 9 N\n"
                                 "K 10 N\n"
                                 // Data sets that control.new leaves out.
                                 "F 3 1e-4\n"
                                 "F 5 20\n"
                                 "F 15 3\n"
                                 "F 20 2\n"
                                 "F 59 4\n"
                                 "G 2 2 3 2 3\n"
                                 "G 9 3\n"
                                 "G 14 1 2 2 2\n"
                                 "N 1 1 0.5\n"
                                 "N 1 2 0.5\n"
                                 "K 8 Y\n"
                                 "P 10 5\n"
                                 "F 131 1 0.5\n"
                                 "F 206 1\n"
                                 "F 207 1 5\n"
                                 "G 4 2 2 2 0.5 0.5\n"
                                 "G 5 2 3 2 3 2 3 0.4 0.6\n"
                                 "G 10 2 3 2 3 2 3 1.5\n"
                                 "G 11 2 3 2 3 2 3 1.5 2.5\n"
                                 "G 16 1 6 1 5 0 20 40 70 100\n"
                                 "G 17 1 2 1 2 1 2 1 0.5\n"
                                 "G 18 1 2 1 2 1 2 1 0.5 10 20\n"
                                 "G 20 2 3 2 3 2 3 1 0.1\n"
                                 "G 21 1 3 2 5 2 5\n"
                                 "G 23 1 2 1 2 3\n"
                                 "G 24 1 u 2 1\n"
                                 "G 40 1 0 12\n"
                                 "G 50 0 0 0 0 0 0 0 0 0 1\n"
                                 "H 0 1 1.5 2 3\n"
                                 "P 4 u\n"
                                 "Q 0 1 salt\n"
                                 "Q 2 1 1 0.5\n"
                                 // Second pass: bed composition and Manning-Strickler number.
                                 "B 1 2 3 2 3\n"
                                 "W 5 1 3 45\n";
const int RICH_X = 6;
const int RICH_Y = 5;

using Table = std::vector<std::pair<std::string, std::string>>;

void add(Table& table, const std::string& name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    table.emplace_back(name, text);
}

void add(Table& table, const std::string& name, const std::string& text) {
    table.emplace_back(name, text);
}

std::string indexed(const char* name, int n) {
    return std::string(name) + "[" + std::to_string(n) + "]";
}

// Every parameter that control.new holds.
Table written_parameters() {
    Table t;
    add(t, "title", std::string(title + 1));
    add(t, "debugmode", std::string(1, debugmode));
    add(t, "runletters", std::string(runletters, RUNLETTERS_SIZE));
    std::string options;
    for (int n = 1; n <= 8; n++) {
        options += runoptions[n] == '\0' ? ' ' : runoptions[n]; // never filled: written as blank
    }
    add(t, "runoptions", options);
    const std::pair<const char*, int*> flags[] = {
        {"optionA", &optionA}, {"optionB", &optionB}, {"optionC", &optionC}, {"optionD", &optionD},
        {"optionE", &optionE}, {"optionG", &optionG}, {"optionI", &optionI}, {"optionJ", &optionJ},
        {"optionN", &optionN}, {"optionP", &optionP}, {"optionV", &optionV}, {"optionX", &optionX},
        {"optionZ", &optionZ}};
    for (const auto& flag : flags) {
        add(t, flag.first, *flag.second);
    }
    const std::pair<const char*, double> reals[] = {
        {"morphrelax", morphrelax},
        {"morphiter", morphiter},
        {"morphcriterion", morphcriterion},
        {"bedconcA", bedconcA},
        {"bedconcB", bedconcB},
        {"bedconcC", bedconcC},
        {"F8value", F8value},
        {"inflowturbfactor", inflowturbfactor},
        {"sedformula", double(sedformula)},
        {"sedgravity", sedgravity},
        {"shieldscrit", shieldscrit},
        {"schmidt", schmidt},
        {"ksbed", ksbed},
        {"F16value", F16value},
        {"timestep", timestep},
        {"rhiechowrelax", rhiechowrelax},
        {"accelfactor", accelfactor},
        {"accelB", accelB},
        {"porosityA", porosityA},
        {"porosityB", porosityB},
        {"porosityC", porosityC},
        {"porosityD", porosityD},
        {"vegmodel", double(vegmodel)},
        {"activelayer", activelayer},
        {"sedSOU", double(sedSOU)},
        {"InnerIter", double(InnerIter)},
        {"surfacemode", double(surfacemode)},
        {"SedMethod", double(SedMethod)},
        {"twodim", double(twodim)},
        {"pressuresourcemode", double(pressuresourcemode)},
        {"interpolfactor", interpolfactor},
        {"resultformat", double(resultformat)},
        {"nwq", double(nwq)},
        {"outinterval1", double(outinterval1)},
        {"resultinterval", double(resultinterval)},
        {"forceinterval", double(forceinterval)},
        {"timeointerval", double(timeointerval)},
        {"innercriterion", innercriterion},
        {"maxbedconc", maxbedconc},
        {"xnumber", double(xnumber)},
        {"ynumber", double(ynumber)},
        {"znumber", double(znumber)},
        {"nsizes", double(nsizes)},
        {"surfaceint1", double(surfaceint1)},
        {"surfaceint2", double(surfaceint2)},
        {"surfaceint3", double(surfaceint3)},
        {"surfacerelax", surfacerelax},
        {"surfaceres", surfaceres},
        {"G15value", G15value},
        {"P2a", P2a},
        {"P2b", P2b},
        {"P2c", P2c},
        {"P2d", P2d},
        {"P2e", P2e},
        {"plotsection", double(plotsection)},
        {"plotprofile", double(plotprofile)},
        {"plotlevel", double(plotlevel)},
        {"plotsize", double(plotsize)},
        {"manningall", manningall},
        {"discharge", discharge},
        {"waterlevel", waterlevel},
        {"MaxIter", double(MaxIter)},
        {"surfaceinterval", double(surfaceinterval)},
        {"K2first", double(K2first)},
        {"koordinaformat", double(koordinaformat)},
        {"K9letter", double(K9letter)},
        {"pointsolver", double(pointsolver)},
    };
    for (const auto& real : reals) {
        add(t, real.first, real.second);
    }
    for (int n = 0; n < 6; n++) {
        add(t, indexed("bedconcflags", n), bedconcflags[n]);
    }
    for (int k = 1; k <= znumber; k++) {
        add(t, indexed("zdistribution", k), zdistribution[k]);
    }
    for (int e = EQ_U; e <= EQ_EPSILON; e++) {
        add(t, indexed("relax", e), relax[e]);
        add(t, indexed("nsweeps", e), nsweeps[e]);
        add(t, indexed("blockcorr", e), blockcorr[e]);
        add(t, indexed("scheme", e), scheme[e]);
    }
    for (int s = 1; s <= nsizes; s++) {
        add(t, indexed("invschmidt", s), invschmidt[s]);
        add(t, indexed("diameter", s), diameter[s]);
        add(t, indexed("fallvelocity", s), fallvelocity[s]);
        add(t, indexed("inflowconc", s), inflowconc[s]);
    }
    add(t, "IONo", IONo);
    for (int r = 1; r <= IONo; r++) {
        const InOutSurface& s = IO[r];
        const double fields[] = {double(s.type),
                                 double(s.side),
                                 double(s.a1),
                                 double(s.a2),
                                 double(s.b1),
                                 double(s.b2),
                                 double(s.paralell),
                                 double(s.update),
                                 s.Q,
                                 s.ex,
                                 s.ey,
                                 s.ez};
        for (int f = 0; f < 12; f++) {
            add(t, indexed("IO", r) + "." + std::to_string(f), fields[f]);
        }
    }
    add(t, "G8No", G8No);
    for (int r = 1; r <= G8No; r++) {
        const G8Record& b = G8rec[r];
        const double fields[] = {double(b.i1), double(b.i2), double(b.j1),
                                 double(b.j2), double(b.k1), double(b.k2),
                                 b.u,          b.v,          b.w};
        for (int f = 0; f < 9; f++) {
            add(t, indexed("G8rec", r) + "." + std::to_string(f), fields[f]);
        }
    }
    add(t, "inflowfracNo", inflowfracNo);
    for (int r = 1; r <= inflowfracNo; r++) {
        add(t, indexed("inflowfrac", r) + ".n", inflowfrac[r].n);
        for (int s = 1; s <= nsizes; s++) {
            add(t, indexed("inflowfrac", r) + indexed(".fraction", s), inflowfrac[r].fraction[s]);
        }
    }
    add(t, "OutblockNo", OutblockNo);
    for (int r = 1; r <= OutblockNo; r++) {
        const OutblockRecord& b = Outblock[r];
        const int fields[] = {b.type, b.i1, b.i2, b.j1, b.j2, b.k1, b.k2};
        for (int f = 0; f < 7; f++) {
            add(t, indexed("Outblock", r) + "." + std::to_string(f), fields[f]);
        }
    }
    add(t, "contourmode", contourmode);
    for (int n = 0; n < contourmode; n++) {
        add(t, indexed("contourvalue", n), contourvalue[n]);
    }
    add(t, "G19No", G19No);
    for (int r = 0; r < G19No; r++) {
        const G19Record& s = G19rec[r];
        const int fields[] = {s.position, s.side, s.a1, s.a2, s.b1, s.b2, s.extra1, s.extra2};
        for (int f = 0; f < 8; f++) {
            add(t, indexed("G19rec", r) + "." + std::to_string(f), fields[f]);
        }
    }
    add(t, "W2No", W2No);
    for (int n = 1; n <= W2No; n++) {
        add(t, indexed("W2list", n), W2list[n]);
    }
    add(t, "MBNo", MBNo);
    for (int b = 1; b <= MBNo; b++) {
        add(t, indexed("MBfirst", b), MBfirst[b]);
        add(t, indexed("MBsecond", b), MBsecond[b]);
    }
    add(t, "MWallNo", MWallNo);
    for (int r = 1; r <= MWallNo; r++) {
        const MWallRecord& w = MWall[r];
        const int fields[] = {w.dir, w.posneg, w.node, w.A1, w.A2, w.B1, w.B2};
        for (int f = 0; f < 7; f++) {
            add(t, indexed("MWall", r) + "." + std::to_string(f), fields[f]);
        }
    }
    add(t, "nnomove", nnomove);
    for (int p = 1; p <= nnomove; p++) {
        add(t, indexed("nomovei", p), nomovei[p]);
        add(t, indexed("nomovej", p), nomovej[p]);
    }
    add(t, "nattract", nattract);
    for (int r = 1; r <= nattract; r++) {
        const AttractRecord& a = Attract[r];
        const double fields[] = {double(a.type), double(a.i), double(a.j), a.c1, a.c2};
        for (int f = 0; f < 5; f++) {
            add(t, indexed("Attract", r) + "." + std::to_string(f), fields[f]);
        }
    }
    return t;
}

// Parameters of data sets that control.new does not write from the parameters (it writes them
// through as they were read).
Table left_out_parameters() {
    Table t;
    const std::pair<const char*, double> values[] = {{"initcriterion", initcriterion},
                                                     {"F5value", F5value},
                                                     {"walltype", double(walltype)},
                                                     {"runrounds", double(runrounds)},
                                                     {"gssweeps", double(gssweeps)},
                                                     {"dryi1", double(dryi1)},
                                                     {"dryj2", double(dryj2)},
                                                     {"energysection", double(energysection)},
                                                     {"DebugpointNo", double(DebugpointNo)},
                                                     {"bedfracNo", double(bedfracNo)},
                                                     {"bedfrac[1][1]", bedfrac[1][1]},
                                                     {"K8letter", double(K8letter)},
                                                     {"resultnumbering", double(resultnumbering)},
                                                     {"cohesion[1]", cohesion[1]},
                                                     {"NumChunks", double(NumChunks)},
                                                     {"nstress", double(nstress)},
                                                     {"bedinitmode2", double(bedinitmode2)},
                                                     {"bedinitfrac[2]", bedinitfrac[2]},
                                                     {"G10No", double(G10No)},
                                                     {"ColumndistNo", double(ColumndistNo)},
                                                     {"WqsourceNo", double(WqsourceNo)},
                                                     {"ConcinitNo", double(ConcinitNo)},
                                                     {"FluxsurfaceNo", double(FluxsurfaceNo)},
                                                     {"CellvalueNo", double(CellvalueNo)},
                                                     {"PlotpointNo", double(PlotpointNo)},
                                                     {"G40No", double(G40No)},
                                                     {"intlist[9]", double(intlist[9])},
                                                     {"Hcount[0]", double(Hcount[0])},
                                                     {"plotvar", double(plotvar)},
                                                     {"WqdataNo", double(WqdataNo)}};
    for (const auto& value : values) {
        add(t, value.first, value.second);
    }
    add(t, "wqname[1]", wqname[1]);
    return t;
}

void expect_same(const Table& expected, const Table& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t n = 0; n < expected.size(); n++) {
        EXPECT_EQ(expected[n].first, actual[n].first);
        EXPECT_EQ(expected[n].second, actual[n].second) << expected[n].first;
    }
}

} // namespace

TEST(WriteControl, RichControlFileReadsBackToTheSameParameters) {
    ProjectDir project;
    control_defaults();
    const Table defaults = left_out_parameters();

    read_control(RICH_CONTROL, RICH_X, RICH_Y);
    const Table original = written_parameters();
    const Table kept = left_out_parameters();
    // The file was read as written: the table compares something.
    ASSERT_EQ(IONo, 2);
    ASSERT_EQ(nattract, 1);
    ASSERT_EQ(MBNo, 1);
    ASSERT_EQ(WqdataNo, 1);
    ASSERT_NE(left_out_parameters(), defaults);
    // The second-pass data sets reached the arrays.
    EXPECT_EQ(bedtype[2][3], 1);
    EXPECT_EQ(manning[3], 45.0);
    const std::string controlnew = write_controlnew();

    read_back(controlnew, RICH_X, RICH_Y);
    expect_same(original, written_parameters());
    // The data sets that are not written from the parameters come back as they were read.
    expect_same(kept, left_out_parameters());
    // Values that six decimals cannot carry come back exactly as the user gave them.
    EXPECT_EQ(zdistribution[3], 33.3333333333);
    EXPECT_EQ(ksbed, 0.0123456789);
    EXPECT_EQ(diameter[2], 0.000345678);
    EXPECT_EQ(timestep, 3e-9);
    EXPECT_EQ(morphcriterion, 2.5e-6);

    // Written again, the file is the same: nothing drifts from one save to the next.
    EXPECT_EQ(write_controlnew(), controlnew);
}

namespace {

// The water-quality set-up in memory: components, names, reactions, boxes, output variables,
// results numbering, and the model and solver switches the example channels use.
Table water_quality_parameters() {
    Table t;
    add(t, "nwq", nwq);
    for (int c = 0; c < nwq; c++) {
        add(t, indexed("wqname", c), wqname[c]);
    }
    for (int r = 0; r < WqdataNo; r++) {
        const WqdataRecord& q = Wqdata[r];
        const double fields[] = {double(q.component), double(q.type), double(q.a),
                                 double(q.b),         q.q1,           q.q2};
        for (int f = 0; f < 6; f++) {
            add(t, indexed("Wqdata", r) + "." + std::to_string(f), fields[f]);
        }
    }
    for (int r = 0; r < WqsourceNo; r++) {
        const WqsourceRecord& b = Wqsource[r];
        const double fields[] = {double(b.i1), double(b.i2), double(b.j1),        double(b.j2),
                                 double(b.k1), double(b.k2), double(b.component), b.value,
                                 b.starttime,  b.endtime};
        for (int f = 0; f < 10; f++) {
            add(t, indexed("Wqsource", r) + "." + std::to_string(f), fields[f]);
        }
    }
    for (int r = 0; r < PlotpointNo; r++) {
        const PlotpointRecord& p = Plotpoint[r];
        add(t, indexed("Plotpoint", r),
            std::string(1, p.letter) + " " + std::to_string(p.level) + " " +
                std::to_string(p.size));
    }
    add(t, "resultnumbering", resultnumbering);
    add(t, "resultformat", resultformat);
    add(t, "timestep", timestep);
    add(t, "InnerIter", InnerIter);
    add(t, "TurbulenceModel", TurbulenceModel);
    add(t, "gssweeps", gssweeps);
    add(t, "runletters", std::string(runletters));
    return t;
}

// The last file of a numbered family in the working directory, "" when there is none.
std::string last_numbered(const std::string& stem) {
    std::string last;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) == 0 && name > last) {
            last = name;
        }
    }
    return last;
}

// Runs noruk-batch in the working directory: its status, the monitored lines, whether the
// water-quality loop ran, and the results file of the run.
std::vector<std::string> run_of_project() {
    std::vector<std::string> run;
    run.push_back(
        std::to_string(run_command(std::string(NORUK_BATCH_EXE) + " > stdout.txt 2> stderr.txt")));
    run.push_back(file_exists("timeo") ? read_file("timeo") : "");
    run.push_back(log_holds("Started components") ? "loop" : "no loop");
    const std::string vtk = file_exists("ParaView3.vtk") ? "ParaView3.vtk" : last_numbered("pav3_");
    run.push_back(vtk.empty() ? "" : read_file(vtk));
    return run;
}

} // namespace

// A water-quality project written to control.new and read back: the water-quality set-up, the
// output points and the data sets that control.new does not write from the parameters (F 24,
// F 59, F 211, P 10) come back as read, and control.new, renamed control, runs the same run:
// the same timeo lines and the same results file. The projects: the water-quality example
// (transient, timei) and the steady decay on the example channel (F 33 1e-20 200).
TEST(WriteControl, WaterQualityProjectRunsTheSameFromControlNew) {
    struct Case {
        const char* example;
        const char* added; // lines added to the example's control file
    };
    const Case cases[] = {
        {"waterquality", ""},
        {"channel", "F 2  WQM\nF 50 1\nQ 0 0 tracer\nQ 2 0 0 -1.0\nG 17 1 1 2 7 2 6 0 1.0\n"
                    "F 33 1e-20 200\nF 48 10\nG 24 2 q 3 0 q 5 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example);
        const std::string folder = std::string(NORUK_SOURCE_DIR) + "/examples/" + c.example + "/";
        const std::string control = read_file(folder + "control") + c.added;
        const std::string koordina = read_file(folder + "koordina");
        const bool timei = file_exists(folder + "timei");
        auto write_project = [&](const std::string& text) {
            write_file("control", text);
            write_file("koordina", koordina);
            if (timei) {
                write_file("timei", read_file(folder + "timei"));
            }
        };

        std::string controlnew;
        Table original;
        Table quality;
        std::vector<std::string> firstrun;
        {
            ProjectDir project;
            write_project(control);
            clearpointers(); // arrays of this grid
            kread();
            original = written_parameters();
            quality = water_quality_parameters();
            ASSERT_GT(nwq, 0);
            controlnew = write_controlnew();
            firstrun = run_of_project();
        }
        ProjectDir project;
        write_project(controlnew);
        kread();
        expect_same(original, written_parameters());
        expect_same(quality, water_quality_parameters());
        const std::vector<std::string> secondrun = run_of_project();
        ASSERT_EQ(firstrun.size(), secondrun.size());
        EXPECT_EQ(firstrun[0], "0");
        EXPECT_EQ(firstrun[2], "loop");
        for (std::size_t n = 0; n < firstrun.size(); n++) {
            EXPECT_EQ(firstrun[n], secondrun[n]) << n;
        }
    }
}

// Data sets that control.new does not write from the parameters are written through as they
// were read, in their order, with a lower-case comment of their line but never a capital that
// follows on it (a data set of its own); the second-pass data sets follow; a data set that
// control.new writes itself is not repeated.
TEST(WriteControl, KeptDataSetsAreWrittenAsRead) {
    ProjectDir project;
    read_control("G 1 5 5 5 1\n"
                 "G 3 0 25 50 75 100\n"
                 "F 59 3           sweeps of the point solver\n"
                 "F 211 0.0001\n"
                 "F 50 2\n"
                 "Q 0 1 oxygen\n"
                 "Q 1002 1 0.002 9.0  reaeration, 9 mg/l\n"
                 "G 18 2 3 2 4 2 5 0 2.0 20.0 40.0 P 10 7\n"
                 "F 54 0.001\n"
                 "W 5 1 3 30.0\n"
                 "W 1 40 2.5 1.25\n"
                 "W 2 3 1 3 5\n",
                 5, 5);
    const std::string text = write_controlnew();
    const std::string kept = "F 59 3           sweeps of the point solver\n"
                             "F 211 0.0001\n"
                             "Q 0 1 oxygen\n"
                             "Q 1002 1 0.002 9.0  reaeration, 9 mg/l\n"
                             "G 18 2 3 2 4 2 5 0 2.0 20.0 40.0\n"
                             "P 10 7\n"
                             "W 5 1 3 30.0\n";
    ASSERT_GE(text.size(), kept.size());
    EXPECT_EQ(text.substr(text.size() - kept.size()), kept) << text;
    // F 50 and F 54 stand once, as the writer writes them.
    EXPECT_EQ(text.find("F 50"), text.rfind("F 50"));
    EXPECT_EQ(text.find("F 54"), text.rfind("F 54"));
}

// The first control file of a new project gives back the sizes and water-flow values that the
// start-up dialog gave, and spreads the grid lines evenly from bed to surface.
TEST(MakeControl, FirstControlFileReadsBack) {
    ProjectDir project;
    xnumber = 7;
    ynumber = 5;
    znumber = 6;
    nsizes = 2;
    manningall = 35.5;
    discharge = 2.123456789; // more than six decimals
    waterlevel = 1.5;
    makecontrol();
    // kread must take every value from the file.
    xnumber = ynumber = znumber = 4;
    nsizes = 1;
    manningall = discharge = waterlevel = 0.0;
    W2No = 0;
    write_flat_koordina(7, 5);
    kread();
    EXPECT_EQ(xnumber, 7);
    EXPECT_EQ(ynumber, 5);
    EXPECT_EQ(znumber, 6);
    EXPECT_EQ(nsizes, 2);
    EXPECT_EQ(manningall, 35.5);
    EXPECT_EQ(discharge, 2.123456789);
    EXPECT_EQ(waterlevel, 1.5);
    ASSERT_EQ(W2No, 3);
    EXPECT_EQ(W2list[1], 1);
    EXPECT_EQ(W2list[2], 3);
    EXPECT_EQ(W2list[3], 7);
    for (int k = 1; k <= 6; k++) {
        EXPECT_EQ(zdistribution[k], 20.0 * (k - 1)) << k; // 0, 20, .. 100: exact in six decimals
    }
    EXPECT_EQ(MaxIter, 40000);
    EXPECT_EQ(surfaceinterval, 60000);
}

// control.new that cannot be created, or not put in place, ends the run with -4 and leaves
// neither a control.new nor a half-written temporary file.
TEST(WriteControl, UnwritableFileEndsWithMinusFour) {
    struct Case {
        const char* name;
        void (*block)();
    };
    const Case cases[] = {
        // The temporary file is "control.new.tmp<pid>": a directory of that name.
        {"temporary file",
         [] {
             std::string name = "control.new.tmp" + std::to_string(static_cast<long>(::getpid()));
             ::mkdir(name.c_str(), 0700);
         }},
        // A directory with content where control.new goes: the final rename fails.
        {"final rename",
         [] {
             ::mkdir("control.new", 0700);
             write_file("control.new/kept", "x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        control_defaults();
        xnumber = ynumber = znumber = 5;
        nsizes = 1;
        EXPECT_EXIT(
            {
                c.block(); // in the process that writes: the temporary name holds its id
                writecontrol();
            },
            ::testing::ExitedWithCode(shell_status(ExitStatus::project_file)), "control.new");
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            bool ours = entry.path().filename().string().rfind("control.new", 0) == 0;
            EXPECT_FALSE(ours && entry.is_regular_file()) << entry.path();
        }
        EXPECT_FALSE(std::filesystem::is_regular_file("control.new"));
    }
}
