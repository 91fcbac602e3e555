// Data sets F 1 to F 99: defaults, values at their limits, values beyond them, and the data
// sets whose effect depends on what stands around them in the file.
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// With an empty control text every parameter keeps the value the reader gives it before any data
// set. The table pairs each parameter with that value and labels it with the data set that can
// change it. Integer and letter parameters are widened to double so that one table holds them all.
// The comparison is exact, so a default must equal its literal after that conversion, for example
// the code of 'N' against double(debugmode).
TEST(DatasetsF, DefaultsWithoutFDataSets) {
    ProjectDir project;
    read_fresh_control("");
    // actual is read when the array is built, right after the control text is read, so each entry
    // holds a copy that later reads cannot change.
    struct Default {
        const char* name;
        double actual;
        double expected;
    };
    // Letter defaults are written as char literals and become their character codes as doubles.
    // The expected value for F 28 c, 10 * 5 * 5, is 250.
    const Default defaults[] = {
        {"F 1", double(debugmode), 'N'},
        {"F 3", initcriterion, 1e-6},
        {"F 4 a", morphrelax, 0.5},
        {"F 4 b", double(morphiter), 500},
        {"F 4 c", morphcriterion, 1e-5},
        {"F 5", F5value, 48.0},
        {"F 6 a", bedconcA, 0.015},
        {"F 6 b", bedconcB, 1.5},
        {"F 6 c", bedconcC, 0.3},
        {"F 7 A", double(optionA), 1},
        {"F 7 B", double(optionB), 0},
        {"F 7 C", double(optionC), 1},
        {"F 7 D", double(optionD), 0},
        {"F 7 E", double(optionE), 0},
        {"F 7 G", double(optionG), 0},
        {"F 7 I", double(optionI), 0},
        {"F 7 J", double(optionJ), 0},
        {"F 7 N", double(optionN), 0},
        {"F 7 P", double(optionP), 0},
        {"F 7 V", double(optionV), 0},
        {"F 7 X", double(optionX), 0},
        {"F 7 Z", double(optionZ), 0},
        {"F 8", F8value, 0.1},
        {"F 9", inflowturbfactor, 1.0},
        {"F 10", double(sedformula), 'R'},
        {"F 11 a", sedgravity, 2.65},
        {"F 11 b", shieldscrit, 0.047},
        {"F 12", schmidt, 1.0},
        {"F 12 size 0", invschmidt[0], 1.0},
        {"F 12 size 51", invschmidt[NSIZES_TABLE - 1], 1.0},
        {"F 13", F13visc, 0.0},
        {"F 14", artvisc, 0.0},
        {"F 15", double(walltype), 0},
        {"F 16", ksbed, -2.0},
        {"F 17", timestep, 1e-20},
        {"F 18", F18value, 0.0},
        {"F 19", F19value, 0.0},
        {"F 20", double(runrounds), 1},
        {"F 21", rhiechowrelax, 1.0},
        {"F 22 a", porosityA, 0.35},
        {"F 22 b", porosityB, 2.0},
        {"F 23 a", accelfactor, 0.0},
        {"F 23 b", accelB, 0.0},
        {"F 24", double(TurbulenceModel), 0},
        {"F 24 c_mu", cmu, 0.09},
        {"F 25 c", porosityC, 0.5},
        {"F 25 d", porosityD, 0.8},
        {"F 25 e", double(vegmodel), 5},
        {"F 26", activelayer, 0.5},
        {"F 27", double(sedSOU), 0},
        {"F 28 a", double(F28switch), 1},
        {"F 28 b", double(F28int2), 2},
        {"F 28 c", double(F28int3), 10 * 5 * 5},
        {"F 28 d", F28factor, 1.0},
        {"F 30 first", double(bedconcflags[0]), 0},
        {"F 30 sixth", double(bedconcflags[5]), 0},
        {"F 31 a", porosityscale1, 0.8},
        {"F 31 b", porosityscale2, 0.8},
        {"F 32", F32value, 0.0},
        {"F 33", double(InnerIter), 1},
        {"F 34", F34visc, 0.0},
        {"F 35", F35value, 0.5},
        {"F 36", double(surfacemode), 0},
        {"F 37", double(SedMethod), 0},
        {"F 38", reslimit, 1e9},
        {"F 39", F39factor, 1.0},
        {"F 40", F40value, 0.0},
        {"F 41/F 42", double(fixedbedsource), 0},
        {"F 43", double(F43switch), 0},
        {"F 44", double(twodim), 0},
        {"F 46", double(pressuresourcemode), 1},
        {"F 47", interpolfactor, 0.05},
        {"F 48", double(resultformat), 0},
        {"F 49", double(tempswitch), 0},
        {"F 50", double(nwq), 0},
        {"F 51", F51value, 0.0},
        {"F 51 set", double(F51set), 0},
        {"F 52 a", F52a, 0.0},
        {"F 52 b", F52b, 0.0},
        {"F 52 c", F52c, 0.0},
        {"F 53 a", double(outinterval1), 100},
        {"F 53 b", double(resultinterval), 100},
        {"F 53 c", double(forceinterval), 1},
        {"F 53 d", double(timeointerval), 1},
        {"F 54", innercriterion, 1e-7},
        {"F 55", maxbedconc, 0.3},
        {"F 56 a", double(slideoption), 0},
        {"F 56 b", slidefactor, 1.0},
        {"F 57", surfacelevelF57, 0.0},
        {"F 58 1", double(surfaceopt1), 1},
        {"F 58 2", double(surfaceopt2), 0},
        {"F 58 3", double(surfaceopt3), 0},
        {"F 58 4", double(surfaceopt4), 1},
        {"F 58 5", surfacecoef5, 0.02},
        {"F 58 6", surfacecoef6, 2.0},
        {"F 58 7", surfacecoef7, 2.0},
        {"F 58 8", surfacecoef8, 0.0},
        {"F 58 9", surfacecoef9, 1.0},
        {"F 59", double(gssweeps), 10},
        {"F 60 a", double(bedconcoption), 0},
        {"F 60 b", double(F60int2), 0},
        {"F 63", double(F63switch), 0},
        {"F 63 scheme 8", double(scheme[8]), 0},
        {"F 68", double(F68mode), 0},
        {"F 69", double(F69values[6]), 0},
        {"F 73", double(F73switch), 0},
        {"F 78 a", double(bedloadvectors), 0},
        {"F 78 b", F78value, 0.0},
        {"F 81", double(timeirows), 200},
        {"F 83 a", bedloadA, 0.053},
        {"F 83 b", bedloadB, 2.1},
        {"F 83 c", bedloadC, 0.3},
        {"F 83 d", bedloadD, 1.5},
        {"F 84", double(bedloadoption), 0},
        {"F 90", double(shearoption), 0},
    };
    // EXPECT_EQ records a mismatch and lets the loop go on, so one wrong default does not hide the
    // others, and the entry's name tells which one failed.
    for (const Default& entry : defaults) {
        EXPECT_EQ(entry.actual, entry.expected) << entry.name;
    }
    // The letter buffer is compared over all RUNLETTERS_SIZE characters rather than up to a
    // terminator, so every position must hold a blank.
    EXPECT_EQ(std::string(runletters, RUNLETTERS_SIZE), std::string(RUNLETTERS_SIZE, ' '));
    // Unlike runletters, the F 7 text buffer starts as zero bytes, and each position is checked on
    // its own.
    for (int n = 0; n < RUNOPTIONS_SIZE; n++) {
        EXPECT_EQ(runoptions[n], '\0') << "F 7 entry " << n;
    }
}

// Every value at the edge of its range is accepted and stored.
TEST(DatasetsF, ValuesAtTheirLimitsAreStored) {
    // Each entry pairs a control text with a lambda of expectations on the globals the text
    // leaves. Where a range is open to a value at both ends, the two ends are separate entries,
    // for example F 5 at 0 and at 100.
    const StoredText cases[] = {
        {"F 1 C", [] { EXPECT_EQ(debugmode, 'C'); }},
        {"F 3 2e-5", [] { EXPECT_EQ(initcriterion, 2e-5); }},
        {"F 4 10 7 2e-5",
         [] {
             // F 4 takes three values in order: relaxation, iteration count and criterion. A
             // relaxation of 10 is accepted, while 10.001 is refused in the limits further on.
             EXPECT_EQ(morphrelax, 10.0);
             EXPECT_EQ(morphiter, 7);
             EXPECT_EQ(morphcriterion, 2e-5);
         }},
        {"F 4 0 7 2e-5", [] { EXPECT_EQ(morphrelax, 0.0); }},
        {"F 5 100", [] { EXPECT_EQ(F5value, 100.0); }},
        {"F 5 0", [] { EXPECT_EQ(F5value, 0.0); }},
        {"F 6 -1 2e3 3",
         [] {
             // F 6 accepts a negative first value and 2e3 for its second, and all three values are
             // stored as read.
             EXPECT_EQ(bedconcA, -1.0);
             EXPECT_EQ(bedconcB, 2000.0);
             EXPECT_EQ(bedconcC, 3.0);
         }},
        {"F 8 1", [] { EXPECT_EQ(F8value, 1.0); }},
        {"F 8 0", [] { EXPECT_EQ(F8value, 0.0); }},
        {"F 9 0.1", [] { EXPECT_EQ(inflowturbfactor, 0.1); }},
        {"F 9 10", [] { EXPECT_EQ(inflowturbfactor, 10.0); }},
        {"F 10 Y", [] { EXPECT_EQ(sedformula, 'Y'); }},
        {"F 10 A", [] { EXPECT_EQ(sedformula, 'A'); }},
        {"F 11 10 -0.1",
         [] {
             // A Shields value of -0.1 is the lower end, with sedgravity at its upper end of 10.
             // Both bounds are closed, because 10.01 and -0.1001 are refused further on.
             EXPECT_EQ(sedgravity, 10.0);
             EXPECT_EQ(shieldscrit, -0.1);
         }},
        {"F 11 1 0.1",
         [] {
             EXPECT_EQ(sedgravity, 1.0);
             EXPECT_EQ(shieldscrit, 0.1);
         }},
        {"F 12 50",
         [] {
             EXPECT_EQ(schmidt, 50.0);
             // Only the Schmidt number is given, yet its inverse appears in the size table: 1 / 50
             // = 0.02 at index 1.
             EXPECT_EQ(invschmidt[1], 1.0 / 50.0);
         }},
        {"F 13 5", [] { EXPECT_EQ(F13visc, 5.0); }},
        {"F 14 5e10", [] { EXPECT_EQ(artvisc, 5e10); }},
        {"F 15 20", [] { EXPECT_EQ(walltype, 20); }},
        {"F 16 10",
         [] {
             EXPECT_EQ(ksbed, 10.0);
             // One F 16 value fills two parameters, ksbed and F16value.
             EXPECT_EQ(F16value, 10.0);
         }},
        {"F 16 0", [] { EXPECT_EQ(ksbed, 0.0); }},
        {"F 17 1e-10", [] { EXPECT_EQ(timestep, 1e-10); }},
        {"F 18 1e-4", [] { EXPECT_EQ(F18value, 1e-4); }},
        {"F 18 100", [] { EXPECT_EQ(F18value, 100.0); }},
        {"F 19 10", [] { EXPECT_EQ(F19value, 10.0); }},
        {"F 20 1", [] { EXPECT_EQ(runrounds, 1); }},
        {"F 21 -1", [] { EXPECT_EQ(rhiechowrelax, -1.0); }},
        {"F 21 5", [] { EXPECT_EQ(rhiechowrelax, 5.0); }},
        {"F 22 0.001 -1",
         [] {
             // F 22 accepts 0.001 as its lowest first porosity, and 0.0009 is refused in the
             // limits further on.
             EXPECT_EQ(porosityA, 0.001);
             EXPECT_EQ(porosityB, -1.0);
         }},
        {"F 22 1 10",
         [] {
             EXPECT_EQ(porosityA, 1.0);
             EXPECT_EQ(porosityB, 10.0);
         }},
        {"F 23 1 0",
         [] {
             EXPECT_EQ(accelfactor, 1.0);
             EXPECT_EQ(accelB, 0.0);
         }},
        {"F 24 20", [] { EXPECT_EQ(TurbulenceModel, 20); }},
        {"F 25 1 10 0.001 1 7",
         [] {
             // F 25 writes its first two values into the same porosityA and porosityB that F 22
             // sets, within the same ranges, and then three more values of its own.
             EXPECT_EQ(porosityA, 1.0);
             EXPECT_EQ(porosityB, 10.0);
             EXPECT_EQ(porosityC, 0.001);
             EXPECT_EQ(porosityD, 1.0);
             EXPECT_EQ(vegmodel, 7);
         }},
        {"F 25 0.001 -1 1 0.001 0",
         [] {
             // The lowest porosityD F 25 takes is 0.001. Vegetation model 0 is accepted, while -1
             // and 8 are refused further on.
             EXPECT_EQ(porosityD, 0.001);
             EXPECT_EQ(vegmodel, 0);
         }},
        {"F 26 15", [] { EXPECT_EQ(activelayer, 15.0); }},
        {"F 27 10", [] { EXPECT_EQ(sedSOU, 10); }},
        {"F 28 0 0 0 100",
         [] {
             // Zero for all three integers and 100 for the factor are ends that F 28 accepts,
             // while 2, -1 and 100.1 in those places are refused.
             EXPECT_EQ(F28switch, 0);
             EXPECT_EQ(F28int2, 0);
             EXPECT_EQ(F28int3, 0);
             EXPECT_EQ(F28factor, 100.0);
         }},
        {"F 30 6 0 1 2 3 6",
         [] {
             // All six flags are stored in order. 6 is the top value, and 7 and -1 are refused
             // further on.
             const int expected[6] = {6, 0, 1, 2, 3, 6};
             for (int n = 0; n < 6; n++) {
                 EXPECT_EQ(bedconcflags[n], expected[n]) << n;
             }
         }},
        {"F 31 10 0",
         [] {
             EXPECT_EQ(porosityscale1, 10.0);
             EXPECT_EQ(porosityscale2, 0.0);
         }},
        {"F 32 1000", [] { EXPECT_EQ(F32value, 1000.0); }},
        {"F 33 1e-20 0",
         [] {
             // F 33 writes the same timestep as F 17, but with a lower bound of 1e-20 instead of
             // 1e-10, so a step that F 17 refuses can still come in through F 33.
             EXPECT_EQ(timestep, 1e-20);
             EXPECT_EQ(InnerIter, 0);
         }},
        {"F 34 0", [] { EXPECT_EQ(F34visc, 0.0); }},
        {"F 35 1", [] { EXPECT_EQ(F35value, 1.0); }},
        {"F 36 6", [] { EXPECT_EQ(surfacemode, 6); }},
        {"F 37 2", [] { EXPECT_EQ(SedMethod, 2); }},
        {"F 38 0", [] { EXPECT_EQ(reslimit, 0.0); }},
        {"F 39 0", [] { EXPECT_EQ(F39factor, 0.0); }},
        {"F 40 10", [] { EXPECT_EQ(F40value, 10.0); }},
        {"F 41 10000",
         [] {
             EXPECT_EQ(erodibledepth, 10000.0);
             // Each of F 41 and F 42 records its own number in fixedbedsource as well as storing
             // its value.
             EXPECT_EQ(fixedbedsource, 41);
         }},
        {"F 41 1e-300", [] { EXPECT_EQ(erodibledepth, 1e-300); }},
        {"F 42 -10000",
         [] {
             EXPECT_EQ(fixedbedlevel, -10000.0);
             EXPECT_EQ(fixedbedsource, 42);
         }},
        {"F 42 10000", [] { EXPECT_EQ(fixedbedlevel, 10000.0); }},
        {"F 43 1", [] { EXPECT_EQ(F43switch, 1); }},
        {"F 44 1", [] { EXPECT_EQ(twodim, 1); }},
        {"F 46 20", [] { EXPECT_EQ(pressuresourcemode, 20); }},
        {"F 46 1", [] { EXPECT_EQ(pressuresourcemode, 1); }},
        {"F 47 0", [] { EXPECT_EQ(interpolfactor, 0.0); }},
        {"F 48 40", [] { EXPECT_EQ(resultformat, 40); }},
        {"F 49 1", [] { EXPECT_EQ(tempswitch, 1); }},
        {"F 50 10", [] { EXPECT_EQ(nwq, 10); }},
        {"F 51 -2",
         [] {
             EXPECT_EQ(F51value, -2.0);
             // F51set marks that F 51 was given: it starts at 0, and the accepted -2 turns it to
             // 1.
             EXPECT_EQ(F51set, 1);
         }},
        {"F 52 1e-7 1.5 -0.5",
         [] {
             // F 52 takes its smallest first value of 1e-7 together with a negative third value. A
             // third value of -0.5 is accepted, while -0.6 with a second of 1.5 is refused.
             EXPECT_EQ(F52a, 1e-7);
             EXPECT_EQ(F52b, 1.5);
             EXPECT_EQ(F52c, -0.5);
         }},
        {"F 52 1000 0 2", [] { EXPECT_EQ(F52a, 1000.0); }},
        {"F 53 1 2 3 4",
         [] {
             // The four intervals are stored in order. 0 for the first and -1 for the last are
             // refused further on.
             EXPECT_EQ(outinterval1, 1);
             EXPECT_EQ(resultinterval, 2);
             EXPECT_EQ(forceinterval, 3);
             EXPECT_EQ(timeointerval, 4);
         }},
        {"F 54 0", [] { EXPECT_EQ(innercriterion, 0.0); }},
        {"F 55 0", [] { EXPECT_EQ(maxbedconc, 0.0); }},
        {"F 56 0 0",
         [] {
             EXPECT_EQ(slideoption, 0);
             EXPECT_EQ(slidefactor, 0.0);
         }},
        {"F 57 0", [] { EXPECT_EQ(surfacelevelF57, 0.0); }},
        {"F 58 0 1 1 0 0 5 0 -1e-4 5 7.5",
         [] {
             EXPECT_EQ(surfaceopt1, 0);
             EXPECT_EQ(surfaceopt2, 1);
             EXPECT_EQ(surfaceopt3, 1);
             EXPECT_EQ(surfaceopt4, 0);
             EXPECT_EQ(surfacecoef5, 0.0);
             EXPECT_EQ(surfacecoef6, 5.0);
             EXPECT_EQ(surfacecoef7, 0.0);
             EXPECT_EQ(surfacecoef8, -1e-4);
             EXPECT_EQ(surfacecoef9, 5.0);
             // The tenth F 58 value goes to surfacelevelF57, the same parameter that F 57 sets, so
             // F 58 can change what F 57 stored.
             EXPECT_EQ(surfacelevelF57, 7.5);
         }},
        {"F 59 1", [] { EXPECT_EQ(gssweeps, 1); }},
        {"F 60 1 1",
         [] {
             EXPECT_EQ(bedconcoption, 1);
             EXPECT_EQ(F60int2, 1);
         }},
        {"F 63 10", [] { EXPECT_EQ(F63switch, 10); }},
        {"F 68 10", [] { EXPECT_EQ(F68mode, 10); }},
        {"F 69 1 2 3 4 5 6 -7",
         [] {
             // F 69 needs all seven integers, and a line of six is refused further on.
             EXPECT_EQ(F69values[0], 1);
             EXPECT_EQ(F69values[6], -7);
         }},
        {"F 73 100", [] { EXPECT_EQ(F73switch, 100); }},
        {"F 78 0 -3.5",
         [] {
             // F 78 keeps bedloadvectors at 0 with a negative real value, and -1 for its first
             // value is refused.
             EXPECT_EQ(bedloadvectors, 0);
             EXPECT_EQ(F78value, -3.5);
         }},
        {"F 81 1", [] { EXPECT_EQ(timeirows, 1); }},
        {"F 83 1 2 3 -4",
         [] {
             // F 83 is given four values here, and a line of three is refused further on.
             EXPECT_EQ(bedloadA, 1.0);
             EXPECT_EQ(bedloadD, -4.0);
         }},
        {"F 84 0", [] { EXPECT_EQ(bedloadoption, 0); }},
        {"F 90 10", [] { EXPECT_EQ(shearoption, 10); }},
    };
    // The count comes from std::size, so a case added to the array is checked with no other
    // change.
    expect_stored(cases, std::size(cases));
}

// Every value just beyond its range, and every counted data set short of a value, ends the run
// with the data set's message and code.
TEST(DatasetsF, LimitsOfF1ToF24) {
    // Each entry gives the control text, the message the run must end with, and the exit code.
    // Most ranges are closed, so the probes sit one small step past each end, for example F 5 at
    // 100.001 and at -0.001. A data set short of values, such as F 4 with two values followed by F
    // 16, is refused in the same way.
    const RefusedText cases[] = {
        {"F 4 10.001 500 1e-5", "Error for F 4 in control", 1},
        {"F 4 -0.001 500 1e-5", "Error for F 4 in control", 1},
        {"F 4 0.5 500\nF 16 1", "Error for F 4 in control", 1},
        {"F 5 100.001", "Error for F 5 in control", 1},
        {"F 5 -0.001", "Error for F 5 in control", 1},
        {"F 8 1.001", "Error for F 8 in control", 1},
        {"F 8 -0.001", "Error for F 8 in control", 1},
        {"F 9 10.001", "Error for F 9 in control", 1},
        {"F 9 0.0999", "Error for F 9 in control", 1},
        {"F 10 B", "Error for F 10 in control", 1},
        {"F 10 r", "Error for F 10 in control", 1},
        {"F 11 2.65 0.1001", "Error for F 11 in control", 1},
        {"F 11 2.65 -0.1001", "Error for F 11 in control", 1},
        {"F 11 10.01 0.047", "Error for F 11 in control", 1},
        {"F 11 0.99 0.047", "Error for F 11 in control", 1},
        {"F 12 0", "Error for F 12 in control", 1},
        {"F 12 50.001", "Error for F 12 in control", 1},
        {"F 13 5.001", "Error for F 13 in control", 1},
        {"F 13 -0.001", "Error for F 13 in control", 1},
        {"F 14 5.0001e10", "Error for F 14 in control", 1},
        {"F 14 -1e-9", "Error for F 14 in control", 1},
        {"F 15 21", "Error for F 15 in control", 1},
        {"F 15 -1", "Error for F 15 in control", 1},
        {"F 16 10.001", "Error for F 16 in control", 1},
        {"F 16 -0.001", "Error for F 16 in control", 1},
        {"F 16 nan", "Error for F 16 in control", 1},
        {"F 17 0", "Error for F 17 in control", 1},
        {"F 17 9.9e-11", "Error for F 17 in control", 1},
        {"F 18 100.01", "Error for F 18 in control", 1},
        {"F 18 9.9e-5", "Error for F 18 in control", 1},
        // A value that is not delivered is tested with what the parameter holds: 0 here.
        {"F 18\n", "Error for F 18 in control", 1},
        {"F 19 10.001", "Error for F 19 in control", 1},
        {"F 19 -0.001", "Error for F 19 in control", 1},
        {"F 20 0", "Error for F 20 in control", 1},
        {"F 21 -1.001", "Error for F 21 in control", 1},
        {"F 21 5.001", "Error for F 21 in control", 1},
        {"F 22 0.0009 2", "Error for F 22 in control", 1},
        {"F 22 1.001 2", "Error for F 22 in control", 1},
        {"F 22 0.35 10.01", "Error for F 22 in control", 1},
        {"F 22 0.35 -1.01", "Error for F 22 in control", 1},
        {"F 23 1.001 0", "Error for F 23 in control", 1},
        {"F 23 -0.001 0", "Error for F 23 in control", 1},
        {"F 23 0 -0.001", "Error for F 23 in control", 1},
        {"F 24 21", "Error for F 24 in control", 1},
        {"F 24 -1", "Error for F 24 in control", 1},
        // Options F and S no longer exist: a run that asks for them stops with -1.
        {"F 7 NBACDES", "Error for F 7 data set in control file\n", -1},
        {"F 7 F", "Error for F 7 data set in control file\n", -1},
    };
    // Both exit codes are checked: range errors stop with 1, and the withdrawn F 7 letters stop
    // with -1 and a different message text.
    expect_refused(cases, std::size(cases));
}

// The same for F 25 to F 49.
TEST(DatasetsF, LimitsOfF25ToF49) {
    // F 41 refuses 0 but accepts 1e-300, so its range is open at zero. F 45 is refused for any
    // value, with a message that points to F 58.
    const RefusedText cases[] = {
        {"F 25 0.0009 2 0.5 0.8 5", "Error for F 25 in control", 1},
        {"F 25 0.35 10.01 0.5 0.8 5", "Error for F 25 in control", 1},
        {"F 25 0.35 2 1.001 0.8 5", "Error for F 25 in control", 1},
        {"F 25 0.35 2 0.5 0.0009 5", "Error for F 25 in control", 1},
        {"F 25 0.35 2 0.5 0.8 8", "Error for F 25 in control", 1},
        {"F 25 0.35 2 0.5 0.8 -1", "Error for F 25 in control", 1},
        {"F 26 15.01", "Error for F 26 in control", 1},
        {"F 26 -0.01", "Error for F 26 in control", 1},
        {"F 27 11", "Error for F 27 in control", 1},
        {"F 27 -1", "Error for F 27 in control", 1},
        {"F 28 2 2 10 1", "Error for F 28 in control", 1},
        {"F 28 -1 2 10 1", "Error for F 28 in control", 1},
        {"F 28 1 -1 10 1", "Error for F 28 in control", 1},
        {"F 28 1 2 -1 1", "Error for F 28 in control", 1},
        {"F 28 1 2 10 100.1", "Error for F 28 in control", 1},
        {"F 28 1 2 10 -0.1", "Error for F 28 in control", 1},
        {"F 30 0 0 7 0 0 0", "Error for F 30 in control", 1},
        {"F 30 0 0 0 0 0 -1", "Error for F 30 in control", 1},
        {"F 31 10.1 0.8", "Error for F 31 in control", 1},
        {"F 31 0.8 -0.1", "Error for F 31 in control", 1},
        {"F 32 1000.1", "Error for F 32 in control", 1},
        {"F 32 -0.1", "Error for F 32 in control", 1},
        {"F 33 9e-21 1", "Error for F 33 in control", 1},
        {"F 33 1 -1", "Error for F 33 in control", 1},
        {"F 34 -0.001", "Error for F 34 in control", 1},
        {"F 35 1.01", "Error for F 35 in control", 1},
        {"F 35 -0.01", "Error for F 35 in control", 1},
        {"F 36 7", "Error for F 36 in control", 1},
        {"F 36 -1", "Error for F 36 in control", 1},
        {"F 37 3", "Error for F 37 in control", 1},
        {"F 37 -1", "Error for F 37 in control", 1},
        {"F 38 -1", "Error for F 38 in control", 1},
        {"F 39 -1", "Error for F 39 in control", 1},
        {"F 40 10.01", "Error for F 40 in control", 1},
        {"F 40 -0.01", "Error for F 40 in control", 1},
        {"F 41 0", "Error for F 41 in control", 1},
        {"F 41 10000.1", "Error for F 41 in control", 1},
        {"F 42 -10000.1", "Error for F 42 in control", 1},
        {"F 42 10000.1", "Error for F 42 in control", 1},
        {"F 43 2", "Error for F 43 in control", 1},
        {"F 43 -1", "Error for F 43 in control", 1},
        {"F 44 2", "Error for F 44 in control", 1},
        {"F 44 -1", "Error for F 44 in control", 1},
        {"F 45 1", "Data set F 45 in control is not used any more\nInstead, use data set F 58 \n",
         1},
        {"F 46 0", "Error for F 46 in control", 1},
        {"F 46 21", "Error for F 46 in control", 1},
        {"F 47 -0.01", "Error for F 47 in control", 1},
        {"F 48 41", "Error for F 48 in control", 1},
        {"F 48 -1", "Error for F 48 in control", 1},
        {"F 49 2", "Error for F 49 in control", 1},
        {"F 49 -1", "Error for F 49 in control", 1},
    };
    expect_refused(cases, std::size(cases));
}

// The same for F 50 to F 99.
TEST(DatasetsF, LimitsOfF50ToF99) {
    // Missing values at the end of the text are refused for most data sets here. For F 51 and F 41
    // the message carries an extra line naming the data set, and F 41 is refused even after a
    // valid F 42 came before it.
    const RefusedText cases[] = {
        {"F 50 11", "Error for F 50 in control", 1},
        {"F 50 -1", "Error for F 50 in control", 1},
        {"F 51 2.01", "Error for F 51 in control", 1},
        // A data set without its value is refused: nothing derives from a value not given.
        {"F 51\n", "Error for F 51 in control\n  values missing: F 51 reads 1", 1},
        {"F 42 -5\nF 41\n", "Error for F 41 in control\n  values missing: F 41 reads 1", 1},
        {"F 51 -2.01", "Error for F 51 in control", 1},
        {"F 52 9e-8 0 0", "Error for F 52 in control", 1},
        {"F 52 1000.1 0 0", "Error for F 52 in control", 1},
        {"F 52 1 1.5 -0.6", "Error for F 52 in control", 1},
        {"F 52 1 0.5\n", "Error for F 52 in control", 1},
        {"F 53 0 100 1 1", "Error for F 53 in control", 1},
        {"F 53 100 100 1 -1", "Error for F 53 in control", 1},
        {"F 53 100 100 1\n", "Error for F 53 in control", 1},
        {"F 54 -1e-9", "Error for F 54 in control", 1},
        {"F 55 -0.01", "Error for F 55 in control", 1},
        {"F 56 -1 1", "Error for F 56 in control", 1},
        {"F 56 0 -0.01", "Error for F 56 in control", 1},
        {"F 57 -0.01", "Error for F 57 in control", 1},
        {"F 58 2 0 0 1 0.02 2 2 0 1 0", "Error for F 58 in control", 1},
        {"F 58 1 0 0 -1 0.02 2 2 0 1 0", "Error for F 58 in control", 1},
        {"F 58 1 0 0 1 -0.01 2 2 0 1 0", "Error for F 58 in control", 1},
        {"F 58 1 0 0 1 0.02 5.01 2 0 1 0", "Error for F 58 in control", 1},
        {"F 58 1 0 0 1 0.02 2 -0.01 0 1 0", "Error for F 58 in control", 1},
        {"F 58 1 0 0 1 0.02 2 2 -0.001 1 0", "Error for F 58 in control", 1},
        {"F 58 1 0 0 1 0.02 2 2 0 5.01 0", "Error for F 58 in control", 1},
        {"F 58 1 0 0 1 0.02 2 2 0 1 -0.01", "Error for F 58 in control", 1},
        {"F 59 0", "Error for F 59 in control", 1},
        {"F 60 2 0", "Error for F 60 in control", 1},
        {"F 60 0 -1", "Error for F 60 in control", 1},
        {"F 63 11", "Error for F 63 in control", 1},
        {"F 63 -1", "Error for F 63 in control", 1},
        {"F 68 11", "Error for F 68 in control", 1},
        {"F 68 -1", "Error for F 68 in control", 1},
        {"F 69 1 2 3 4 5 6\n", "Error for F 69 in control", 1},
        {"F 73 101", "Error for F 73 in control", 1},
        {"F 73 -1", "Error for F 73 in control", 1},
        {"F 73\n", "Error for F 73 in control", 1},
        {"F 78 -1 0", "Error for F 78 in control", 1},
        {"F 78 1\n", "Error for F 78 in control", 1},
        {"F 81 0", "Error for F 81 in control", 1},
        {"F 81\n", "Error for F 81 in control", 1},
        {"F 83 1 2 3\n", "Error for F 83 in control", 1},
        {"F 84 -1", "Error for F 84 in control", 1},
        {"F 84\n", "Error for F 84 in control", 1},
        {"F 90 11", "Error for F 90 in control", 1},
        {"F 90 -1", "Error for F 90 in control", 1},
        {"F 90\n", "Error for F 90 in control", 1},
    };
    expect_refused(cases, std::size(cases));
}

// The option letters of F 7: the characters behind the number, up to eight or the first one
// that is not printable; each letter sets its flag, other characters set nothing.
TEST(DatasetsF, OptionLetters) {
    ProjectDir project;
    // The F 7 letters end at the newline, and the F 16 on the next line is still read, as ksbed
    // shows.
    read_fresh_control("F 7 NB\nF 16 0.5\n");
    // The stored text starts at index 1 with the blank after the number and keeps the newline that
    // ended it: a blank, 'N', 'B' and a newline. Index 0 and the byte after the newline stay zero.
    EXPECT_EQ(std::string(runoptions + 1, 4), " NB\n");
    EXPECT_EQ(runoptions[0], '\0');
    EXPECT_EQ(runoptions[5], '\0');
    // N and B rise from their default of 0, while A keeps its default of 1 because it is not
    // named.
    EXPECT_EQ(optionN, 1);
    EXPECT_EQ(optionB, 1);
    EXPECT_EQ(optionA, 1);
    EXPECT_EQ(ksbed, 0.5);

    // Under D and J the grid file holds every other cross-section and point: 3 x 3 of 5 x 5.
    xnumber = ynumber = znumber = 5;
    // The grid counts and nsizes are set as globals before the project is written and read back.
    nsizes = 1;
    // Every other point of 5 gives 3 (indices 0, 2 and 4), hence the 3 and 3 passed for the grid
    // file. Two F 7 lines follow the G 1 data set.
    write_control_project("G 1 5 5 5 1\nF 7 ACDEGIJ\nF 7 PVXZnb1\n", 3, 3);
    clearpointers();
    // kread reads the control file of the project just written, so both F 7 lines are applied in
    // order.
    kread();
    // Only the second F 7 line's text is kept: the buffer holds its blank and its next seven
    // characters, eight in all.
    EXPECT_EQ(std::string(runoptions + 1, 8), " PVXZnb1");
    // Flags set by the first line survive the second, so the letters of several F 7 lines add up.
    // A and C, which start at 1, read 0 after being named, while D through Z rise from 0 to 1.
    const int flags[] = {optionA, optionC, optionD, optionE, optionG, optionI,
                         optionJ, optionP, optionV, optionX, optionZ};
    const int expected[] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (std::size_t n = 0; n < std::size(flags); n++) {
        EXPECT_EQ(flags[n], expected[n]) << n;
    }
    // The lowercase n and b and the digit set no flag, so N and B stay at their default of 0.
    EXPECT_EQ(optionN, 0);
    EXPECT_EQ(optionB, 0);
}

// Data sets whose effect depends on another data set or on what follows them.
TEST(DatasetsF, OrderAndDerivedValues) {
    // Each case reads its text and checks what follows from the order of the data sets, or from a
    // value that another data set left behind.
    const StoredText cases[] = {
        // The RNG model's c_mu gives way to an F 286 read later, and only then. The wall shear
        // per unit k, rho sqrt(c_mu), follows the c_mu that stands, from the reader on (the
        // inflow turbulence of the boundary set-up is laid with it before any wall law runs).
        {"F 24 1\nF 286 0.09\n",
         [] {
             // For example, sqrt(0.09) = 0.3, so rhosqrtcmu is 0.3 times WATER_DENSITY.
             // EXPECT_DOUBLE_EQ allows the few units of rounding that a separately computed sqrt
             // can leave.
             EXPECT_EQ(cmu, 0.09);
             EXPECT_EQ(TurbulenceModel, 1);
             EXPECT_DOUBLE_EQ(rhosqrtcmu, WATER_DENSITY * std::sqrt(0.09));
         }},
        {"F 286 0.09\nF 24 1\n",
         [] {
             // With F 286 read first, F 24 1 sets c_mu to 0.085 over it. sqrt(0.085) is about
             // 0.2915.
             EXPECT_EQ(cmu, 0.085);
             EXPECT_DOUBLE_EQ(rhosqrtcmu, WATER_DENSITY * std::sqrt(0.085));
         }},
        {"F 24 1\n", [] { EXPECT_DOUBLE_EQ(rhosqrtcmu, WATER_DENSITY * std::sqrt(0.085)); }},
        {"F 24 8\n",
         [] {
             // Model 8 leaves c_mu at its default of 0.09, unlike model 1.
             EXPECT_EQ(cmu, 0.09);
             EXPECT_DOUBLE_EQ(rhosqrtcmu, WATER_DENSITY * std::sqrt(0.09));
         }},
        // One Schmidt number for every size the grid can have.
        {"F 12 2\n",
         [] {
             // The inverse 1 / 2 = 0.5 fills all NSIZES_TABLE entries, not only those for sizes
             // the grid uses.
             for (int n = 0; n < NSIZES_TABLE; n++) {
                 EXPECT_EQ(invschmidt[n], 0.5) << n;
             }
         }},
        // The later of F 41 and F 42 places the fixed bed.
        {"F 41 2\nF 42 -5\n",
         [] {
             // With F 42 read last the source is 42, yet the depth from F 41 is kept too: the
             // later data set names the source but does not clear the other value.
             EXPECT_EQ(fixedbedsource, 42);
             EXPECT_EQ(erodibledepth, 2.0);
             EXPECT_EQ(fixedbedlevel, -5.0);
         }},
        {"F 42 -5\nF 41 2\n", [] { EXPECT_EQ(fixedbedsource, 41); }},
        // A missing letter: the next visible character is taken, here the key of F 16, which
        // is then lost.
        {"F 1\nF 16 0.5\n",
         [] {
             // debugmode becomes 'F', and ksbed keeps its default of -2.0, which shows that the
             // 0.5 was never read.
             EXPECT_EQ(debugmode, 'F');
             EXPECT_EQ(ksbed, -2.0);
         }},
        {"F 10\nS 1 0.001 0.1\n", [] { EXPECT_EQ(sedformula, 'S'); }},
        {"F 33 1.0 5\n",
         [] {
             // The second F 33 value of 5 both sets InnerIter and is reported in the log file,
             // read back under the name "boogie".
             EXPECT_EQ(timestep, 1.0);
             EXPECT_EQ(InnerIter, 5);
             EXPECT_NE(read_file("boogie").find("Transient inner iterations: 5\n"),
                       std::string::npos);
         }},
        {"F 27 1\n",
         [] {
             // An F 27 value of 1 writes the SOU line to that same log.
             EXPECT_NE(read_file("boogie").find("Using SOU scheme for sediment calculations\n"),
                       std::string::npos);
         }},
        // Equations 8 and 9 take the second-order upwind scheme with the arrays it needs.
        {"F 63 1\n",
         [] {
             // F 63 1 switches on equations 8 and 9, and scheme[7] staying 0 shows the
             // neighbouring entries are untouched. F 63 2 leaves scheme[8] at 0.
             EXPECT_EQ(F63switch, 1);
             EXPECT_EQ(scheme[8], 1);
             EXPECT_EQ(scheme[9], 1);
             EXPECT_EQ(scheme[7], 0);
         }},
        {"F 63 2\n", [] { EXPECT_EQ(scheme[8], 0); }},
        // A number without a data set: its values are free text.
        {"F 29 7 8\nF 16 0.5\n", [] { EXPECT_EQ(ksbed, 0.5); }},
        // The values of a data set may continue on the next lines.
        {"F 4 0.6\n 400\n 2e-5\n",
         [] {
             // 0.6, 400 and 2e-5 are taken from three lines, because the reader looks past line
             // ends for the values it still needs.
             EXPECT_EQ(morphiter, 400);
             EXPECT_EQ(morphcriterion, 2e-5);
         }},
    };
    expect_stored(cases, std::size(cases));
}

// This is the other side of the missing-letter rule: F 10 takes the 'F' of the next data set as
// its formula letter, and that letter is refused.
TEST(DatasetsF, LetterTestSeesTheKeyOfTheNextDataSet) {
    const RefusedText cases[] = {{"F 10\nF 16 0.5\n", "Error for F 10 in control", 1}};
    expect_refused(cases, std::size(cases));
}

// F 10 takes the letters of the table of transport formulas, every one of them, and refuses
// any other with the list of those it takes, so that the reader, the set-up, the sediment
// thread and the bed-change loops know the same letters.
TEST(DatasetsF, F10TakesTheLettersOfTheTransportFormulas) {
    // taken counts the accepted letters. texts and messages collect, pair by pair, the refused
    // letters and the exact message each must give, so the death tests run after the loop.
    int taken = 0;
    std::vector<std::string> texts;
    std::vector<std::string> messages;
    // The codes from 'A' to 'z' also include the six signs between 'Z' and 'a'. isalpha skips
    // them, and the cast to unsigned char keeps isalpha's argument within its valid range.
    for (char letter = 'A'; letter <= 'z'; letter++) {
        if (!std::isalpha(static_cast<unsigned char>(letter))) {
            continue;
        }
        const std::string text = std::string("F 10 ") + letter;
        // A non-null result from transport_formula marks a letter the table knows. Each such
        // letter is read in its own project directory and must be stored unchanged.
        if (transport_formula(letter) != nullptr) {
            SCOPED_TRACE(text);
            ProjectDir project;
            read_fresh_control(text);
            EXPECT_EQ(sedformula, letter);
            taken++;
            continue;
        }
        // The expected message is built from the same list the reader prints, so the test follows
        // the table when letters are added.
        texts.push_back(text);
        messages.push_back(text + " names no transport formula; the letters are " +
                           transport_formula_list());
    }
    // Every letter is tried once, so the count equals the table size only if each table entry has
    // a distinct letter among A to Z and a to z.
    EXPECT_EQ(taken, static_cast<int>(transport_formulas().size()));
    // R, the default formula, must appear in the list under that name.
    EXPECT_NE(transport_formula_list().find("R reference concentration"), std::string::npos);
    for (std::size_t n = 0; n < texts.size(); n++) {
        SCOPED_TRACE(texts[n]);
        ProjectDir project;
        // EXPECT_EXIT runs the read in a child process, which must end with code 1 and write a
        // message matching the pattern built from the expected text.
        EXPECT_EXIT(read_fresh_control(texts[n]), ::testing::ExitedWithCode(1),
                    message_pattern(messages[n]));
        // The log is read after the child has ended, so the message must have reached the file and
        // not only the error stream. On failure the whole log is printed.
        EXPECT_TRUE(log_holds(messages[n])) << read_file("boogie");
    }
}
