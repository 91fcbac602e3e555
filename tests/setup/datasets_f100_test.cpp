// Data sets F 100 to F 307: defaults, values at their limits, values beyond them, the data sets
// with optional or per-size values, and the thread count of the parallel regions.
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <omp.h>
#include <string>

// Reading a control file that holds no F data set leaves every variable of F 100 to F 307 at its
// start value, so a later run that gives none of them starts from these numbers.
TEST(DatasetsF100, DefaultsWithoutFDataSets) {
    ProjectDir project;
    read_fresh_control("");
    // One row per value: each actual value is widened to double, so integer switches, atomic flags
    // and real parameters share one table and one loop.
    struct Default {
        const char* name;
        double actual;
        double expected;
    };
    // Two of the values are derived rather than read. The last cohesion entry, NSIZES_TABLE - 1,
    // shows that the whole per-size table starts at zero. rho sqrt(c_mu) is 300 because the
    // default c_mu of 0.09 has a root of 0.3, and 1000 times 0.3 gives 300.
    const Default defaults[] = {
        {"F 100", double(stressterms), 0},
        {"F 103", double(roughnessoption), 0},
        {"F 106", slideangle, 0.0},
        {"F 106 set", double(F106set), 0},
        {"F 107", double(F107switch), 0},
        {"F 108", F108value, 0.02},
        {"F 109 a", slopecorrA, 1.23},
        {"F 109 b", slopecorrB, 0.78},
        {"F 109 c", slopecorrC, 0.2},
        {"F 111", double(sedroutine), 0},
        {"F 113", double(rhiechowvariant), 0},
        {"F 115", double(vegoption), 0},
        {"F 116", double(F116int), 0},
        {"F 117", double(F117int), 0},
        {"F 118", double(F118switch), 0},
        {"F 119", double(F119int), 0},
        {"F 120", double(nearboundswitch), 0},
        {"F 121", double(F121int), 0},
        {"F 122", double(F122int), 0},
        {"F 125", double(F125int), 0},
        {"F 127", double(F127int), 0},
        {"F 129", double(bedinterp), 0},
        {"F 131 size 1", cohesion[1], 0.0},
        {"F 131 size 51", cohesion[NSIZES_TABLE - 1], 0.0},
        {"F 133 a", F133value, 0.0},
        {"F 133 b", double(F133switch), 0},
        {"F 139 a", nearboundA, 1.0},
        {"F 139 b", nearboundB, 1.0},
        {"F 142", surfacecriterion, 0.001},
        {"F 143", double(F143switch), 0},
        {"F 144 a", double(F144switch), 0},
        {"F 144 b", F144value, 0.0},
        {"F 145", double(F145int), 0},
        {"F 146", double(F146switch), 0},
        {"F 149 a", diffusionfactorA, 1.0},
        {"F 149 b", diffusionfactorB, 1.0},
        {"F 150 a", double(nearboundint1), 0},
        {"F 150 b", double(nearboundint2), 0},
        {"F 151 a", double(movebedmode), 0},
        {"F 151 b", mindepth, -1.0},
        {"F 154 a", double(F154switch), 0},
        {"F 154 b", F154value, 0.0},
        {"F 155 a", double(F155int1), 0},
        {"F 155 b", double(F155int2), 0},
        {"F 156", double(PauseFlag.load()), 0},
        {"F 158 a", double(F158switch), 0},
        {"F 158 b", F158value, 0.0},
        {"F 161", double(F161switch), 0},
        {"F 164", double(F164switch), 0},
        {"F 167", double(F167switch), 0},
        {"F 169 a", double(critshearoption), 0},
        {"F 169 b", critshearvalue, 0.0},
        {"F 173", double(F173switch), 0},
        {"F 174 a", double(F174a), 0},
        {"F 174 d", double(F174d), 0},
        {"F 176 a", double(F176switch), 0},
        {"F 176 b", F176value, 0.0},
        {"F 182", double(optionB), 0},
        {"F 185 a", double(F185option), 0},
        {"F 185 b", F185value, 0.43},
        {"F 189 a", double(F189option), 0},
        {"F 189 b", F189value, 0.5},
        {"F 190", double(F190int), 0},
        {"F 194", F194value, 0.0},
        {"F 195 a", kswall1, -2.0},
        {"F 195 b", kswall2, -2.0},
        {"F 196", double(F196switch), 0},
        {"F 197", double(F197switch), 0},
        {"F 198", double(slideoption2), 0},
        {"F 199 size 1", invschmidt[1], 1.0},
        {"F 200 a", double(initturb), 0},
        {"F 200 b", initk, 1e-4},
        {"F 200 c", initeps, 1e-4},
        {"F 206", double(NumChunks), 0},
        {"F 207 a", double(stressmodel), 0},
        {"F 207 b", double(nstress), 9},
        {"F 207 c", double(F207c), 0},
        {"F 207 d", double(F207d), 3},
        {"F 208", double(timescheme), 0},
        {"F 211", convcriterion, 0.001},
        {"F 212", double(extraoutput), 0},
        {"F 220", double(earsmoption), 0},
        {"F 228", double(walllaw2), 0},
        {"F 233", double(F233switch), 0},
        {"F 240 a", double(slopeoption), 0},
        {"F 240 g", slopevalue7, 0.0},
        {"F 242", double(F242int), 1000},
        {"F 243", double(bedgradconc), 0},
        {"F 260", double(flocculation), 0},
        {"F 286", cmu, 0.09},
        {"F 286 rho sqrt(c_mu)", rhosqrtcmu, 300.0},
        {"F 288", double(F288switch), 0},
        {"F 300 a", double(gssweepsF300), 1},
        {"F 300 b", double(F300int2), 1},
        {"F 302", double(F302int), 0},
        {"F 303", double(F303option), 0},
        {"F 304", double(F304int), 0},
        {"F 307 a", wallfactor, 0.0},
        {"F 307 b", F307b, 0.0},
        {"F 307 set", double(F307set), 0},
    };
    // EXPECT_EQ compares exactly. That holds because every default here is a literal the reader
    // stores unchanged, or, for 300, a product the test expects to come out exact.
    for (const Default& entry : defaults) {
        // The streamed label names the data set that failed; without it, each failure in the loop
        // would report the same line.
        EXPECT_EQ(entry.actual, entry.expected) << entry.name;
    }
}

// Each case gives control text and a check that runs after that text is read. The values sit on or
// next to the bounds that the refused cases below cross, so the two tests together pin each limit
// from both sides.
TEST(DatasetsF100, ValuesAtTheirLimitsAreStored) {
    const StoredText cases[] = {
        {"F 100 0", [] { EXPECT_EQ(stressterms, 0); }},
        {"F 103 0", [] { EXPECT_EQ(roughnessoption, 0); }},
        {"F 106 1e5",
         [] {
             // 1e5 is the top of the range, since 100001 is refused below. F106set records that
             // the data set was given; its default is 0.
             EXPECT_EQ(slideangle, 1e5);
             EXPECT_EQ(F106set, 1);
         }},
        {"F 107 0", [] { EXPECT_EQ(F107switch, 0); }},
        {"F 108 0", [] { EXPECT_EQ(F108value, 0.0); }},
        {"F 109 0 0 1",
         [] {
             // For A and B, 0 is the lower bound, since -0.01 is refused. For C, 1 is the upper
             // bound, since 1.01 is refused.
             EXPECT_EQ(slopecorrA, 0.0);
             EXPECT_EQ(slopecorrB, 0.0);
             EXPECT_EQ(slopecorrC, 1.0);
         }},
        {"F 111 0", [] { EXPECT_EQ(sedroutine, 0); }},
        {"F 113 2", [] { EXPECT_EQ(rhiechowvariant, 2); }},
        {"F 115 1", [] { EXPECT_EQ(vegoption, 1); }},
        {"F 116 0", [] { EXPECT_EQ(F116int, 0); }},
        {"F 117 3", [] { EXPECT_EQ(F117int, 3); }},
        {"F 118 1", [] { EXPECT_EQ(F118switch, 1); }},
        {"F 119 0", [] { EXPECT_EQ(F119int, 0); }},
        {"F 120 4", [] { EXPECT_EQ(nearboundswitch, 4); }},
        {"F 121 0", [] { EXPECT_EQ(F121int, 0); }},
        {"F 122 0", [] { EXPECT_EQ(F122int, 0); }},
        {"F 125 0", [] { EXPECT_EQ(F125int, 0); }},
        {"F 127 0", [] { EXPECT_EQ(F127int, 0); }},
        {"F 129 0", [] { EXPECT_EQ(bedinterp, 0); }},
        {"F 131 20 0", [] { EXPECT_EQ(cohesion[20], 0.0); }},
        {"F 131 1 2.5", [] { EXPECT_EQ(cohesion[1], 2.5); }},
        {"F 133 1e-10 1",
         [] {
             // 1e-10 is the smallest value accepted, since 9e-11 is refused. The second value must
             // not be 0, because "F 133 1 0" is refused.
             EXPECT_EQ(F133value, 1e-10);
             EXPECT_EQ(F133switch, 1);
         }},
        // Both values are stored and reading goes on with the next data set.
        {"F 139 0 0\nF 16 0.5",
         [] {
             // ksbed from F 16 shows that reading resumed on the following line once both values
             // of F 139 were taken.
             EXPECT_EQ(nearboundA, 0.0);
             EXPECT_EQ(nearboundB, 0.0);
             EXPECT_EQ(ksbed, 0.5);
         }},
        {"F 142 1e-10", [] { EXPECT_EQ(surfacecriterion, 1e-10); }},
        {"F 143 0", [] { EXPECT_EQ(F143switch, 0); }},
        {"F 144 0 -3",
         [] {
             // Only the switch has a lower bound here, since "F 144 -1 0" is refused. A negative
             // second value is stored as it stands.
             EXPECT_EQ(F144switch, 0);
             EXPECT_EQ(F144value, -3.0);
         }},
        {"F 145 0", [] { EXPECT_EQ(F145int, 0); }},
        {"F 146 0", [] { EXPECT_EQ(F146switch, 0); }},
        {"F 149 0 0",
         [] {
             // Both factors at their lower bound of 0. A value of -0.01 for either one is refused.
             EXPECT_EQ(diffusionfactorA, 0.0);
             EXPECT_EQ(diffusionfactorB, 0.0);
         }},
        {"F 150 0 0", [] { EXPECT_EQ(nearboundint2, 0); }},
        {"F 151 0 -7",
         [] {
             // mindepth takes any sign. Only a negative first value, movebedmode, is refused.
             EXPECT_EQ(movebedmode, 0);
             EXPECT_EQ(mindepth, -7.0);
         }},
        {"F 154 0 -1", [] { EXPECT_EQ(F154value, -1.0); }},
        {"F 155 0 0", [] { EXPECT_EQ(F155int1, 0); }},
        {"F 156 2", [] { EXPECT_EQ(PauseFlag, 2); }},
        {"F 156 0", [] { EXPECT_EQ(PauseFlag, 0); }},
        {"F 158 0 -2", [] { EXPECT_EQ(F158value, -2.0); }},
        {"F 161 2", [] { EXPECT_EQ(F161switch, 2); }},
        {"F 164 -4", [] { EXPECT_EQ(F164switch, -4); }},
        {"F 167 1", [] { EXPECT_EQ(F167switch, 1); }},
        {"F 169 -1 -0.5",
         [] {
             // Both values are accepted when negative. F 169 is refused only when its second value
             // is missing.
             EXPECT_EQ(critshearoption, -1);
             EXPECT_EQ(critshearvalue, -0.5);
         }},
        {"F 173 -1", [] { EXPECT_EQ(F173switch, -1); }},
        {"F 174 1 2 3 4",
         [] {
             // The four integers fill a to d in the order given. The optional-values test below
             // shows what happens when fewer than four are given.
             EXPECT_EQ(F174a, 1);
             EXPECT_EQ(F174b, 2);
             EXPECT_EQ(F174c, 3);
             EXPECT_EQ(F174d, 4);
         }},
        {"F 176 -1 2", [] { EXPECT_EQ(F176value, 2.0); }},
        {"F 182 1", [] { EXPECT_EQ(optionB, 1); }},
        {"F 185 1 0.4",
         [] {
             // Option and value are both stored as given. The defaults are 0 and 0.43.
             EXPECT_EQ(F185option, 1);
             EXPECT_EQ(F185value, 0.4);
         }},
        {"F 189 1 0.7", [] { EXPECT_EQ(F189value, 0.7); }},
        {"F 190 1", [] { EXPECT_EQ(F190int, 1); }},
        {"F 194 2e-4", [] { EXPECT_EQ(F194value, 2e-4); }},
        {"F 195 0.1 0.2",
         [] {
             // These replace the -2.0 defaults of both wall roughness values.
             EXPECT_EQ(kswall1, 0.1);
             EXPECT_EQ(kswall2, 0.2);
         }},
        {"F 196 1", [] { EXPECT_EQ(F196switch, 1); }},
        {"F 197 1", [] { EXPECT_EQ(F197switch, 1); }},
        {"F 198 1", [] { EXPECT_EQ(slideoption2, 1); }},
        {"F 199 50", [] { EXPECT_DOUBLE_EQ(invschmidt[1], 0.02); }},
        {"F 200 0 0 0",
         [] {
             // 0 is the lower bound for all three values. A k or epsilon of -1e-9 is refused.
             EXPECT_EQ(initturb, 0);
             EXPECT_EQ(initk, 0.0);
             EXPECT_EQ(initeps, 0.0);
         }},
        {"F 208 1", [] { EXPECT_EQ(timescheme, 1); }},
        {"F 211 0", [] { EXPECT_EQ(convcriterion, 0.0); }},
        {"F 212 0", [] { EXPECT_EQ(extraoutput, 0); }},
        {"F 220 0", [] { EXPECT_EQ(earsmoption, 0); }},
        {"F 228 0", [] { EXPECT_EQ(walllaw2, 0); }},
        {"F 233 -1", [] { EXPECT_EQ(F233switch, -1); }},
        {"F 240 0 0 0 1.5 -2.5 3 4",
         [] {
             // The seven values map by position. The fourth and fifth go to slopeangle1 and
             // slopeangle2, and the seventh goes to slopevalue7. A negative angle is accepted;
             // only the first three values are refused when negative.
             EXPECT_EQ(slopeoption, 0);
             EXPECT_EQ(slopeangle1, 1.5);
             EXPECT_EQ(slopeangle2, -2.5);
             EXPECT_EQ(slopevalue7, 4.0);
         }},
        {"F 242 0", [] { EXPECT_EQ(F242int, 0); }},
        {"F 243 0", [] { EXPECT_EQ(bedgradconc, 0); }},
        {"F 260 0", [] { EXPECT_EQ(flocculation, 0); }},
        // c_mu = 0 is accepted: no wall term then.
        {"F 286 0",
         [] {
             // The derived value follows c_mu: 1000 times the square root of 0 is 0, just as 1000
             // times the square root of 0.09 gives the default of 300.
             EXPECT_EQ(cmu, 0.0);
             EXPECT_EQ(rhosqrtcmu, 0.0);
         }},
        {"F 286 0.0625", [] { EXPECT_DOUBLE_EQ(rhosqrtcmu, 250.0); }},
        {"F 288 0", [] { EXPECT_EQ(F288switch, 0); }},
        {"F 300 0 0",
         [] {
             // Both counts may fall to 0, below their default of 1. Only negative counts are
             // refused.
             EXPECT_EQ(gssweepsF300, 0);
             EXPECT_EQ(F300int2, 0);
         }},
        {"F 302 0", [] { EXPECT_EQ(F302int, 0); }},
        {"F 303 0", [] { EXPECT_EQ(F303option, 0); }},
        {"F 304 0", [] { EXPECT_EQ(F304int, 0); }},
        {"F 307 0 0",
         [] {
             // F307set becomes 1 even though both values equal their defaults. The flag marks that
             // the data set was present, not that its values changed.
             EXPECT_EQ(wallfactor, 0.0);
             EXPECT_EQ(F307b, 0.0);
             EXPECT_EQ(F307set, 1);
         }},
    };
    // std::size gives the element count of the array, so a case added to the table needs no other
    // change.
    expect_stored(cases, std::size(cases));
}

// Values just beyond their limits, and data sets short of a value, end the run with code 1.
TEST(DatasetsF100, LimitsOfF100ToF159) {
    // Each case pairs control text with the message the run must give. A text ending in a newline
    // straight after the number leaves the data set one value short. F 131 accepts size indices
    // from 1 to 20, so 0 and 21 fail on the index. A missing cohesion gives the same message as a
    // negative one.
    const RefusedText cases[] = {
        {"F 100 -1", "Error for F 100 in control"},
        {"F 100\n", "Error for F 100 in control"},
        {"F 103 -1", "Error for F 103 in control"},
        {"F 106 -0.01", "Error for F 106 in control"},
        {"F 106 100001", "Error for F 106 in control"},
        {"F 107 -1", "Error for F 107 in control"},
        {"F 108 -0.01", "Error for F 108 in control"},
        {"F 109 -0.01 0.78 0.2", "Error for F 109 in control"},
        {"F 109 1.23 -0.01 0.2", "Error for F 109 in control"},
        {"F 109 1.23 0.78 1.01", "Error for F 109 in control"},
        {"F 109 1.23 0.78 -0.01", "Error for F 109 in control"},
        {"F 109 1.23 0.78\n", "Error for F 109 in control"},
        {"F 111 -1", "Error for F 111 in control"},
        {"F 113 -1", "Error for F 113 in control"},
        {"F 115 -1", "Error for F 115 in control"},
        {"F 116 -1", "Error for F 116 in control"},
        {"F 117 -1", "Error for F 117 in control"},
        {"F 118 -1", "Error for F 118 in control"},
        {"F 119 -1", "Error for F 119 in control"},
        {"F 120 -1", "Error for F 120 in control"},
        {"F 121 -1", "Error for F 121 in control"},
        {"F 122 -1", "Error for F 122 in control"},
        {"F 125 -1", "Error for F 125 in control"},
        {"F 127 -1", "Error for F 127 in control"},
        {"F 129 -1", "Error for F 129 in control"},
        {"F 131 21 1", "Error for F 131 in control - index\n"},
        {"F 131 0 1", "Error for F 131 in control - index\n"},
        {"F 131 1 -0.01", "Error for F 131 in control - negative cohesion\n"},
        {"F 131 1\n", "Error for F 131 in control - negative cohesion\n"},
        {"F 133 9e-11 1", "Error for F 133 in control"},
        {"F 133 1 0", "Error for F 133 in control"},
        {"F 139 1 -0.01", "Error for F 139 in control\n"},
        {"F 139 -0.01 1", "Error for F 139 in control\n"},
        {"F 139 1\n", "Error for F 139 in control\n"},
        {"F 142 9e-11", "Error for F 142 in control"},
        {"F 143 -1", "Error for F 143 in control\n"},
        {"F 144 -1 0", "Error for F 144 in control\n"},
        {"F 144 1\n", "Error for F 144 in control\n"},
        {"F 145 -1", "Error for F 145 in control\n"},
        {"F 146 -1", "Error for F 146 in control\n"},
        {"F 149 -0.01 1", "Error for F 149 in control\n"},
        {"F 149 1 -0.01", "Error for F 149 in control\n"},
        {"F 150 -1 0", "Error for F 150 in control\n"},
        {"F 150 0 -1", "Error for F 150 in control\n"},
        {"F 151 -1 0", "Error for F 151 in control\n"},
        {"F 154 -1 0", "Error for F 154 in control\n"},
        {"F 155 -1 0", "Error for F 155 in control\n"},
        {"F 155 0 -1", "Error for F 155 in control\n"},
        {"F 156 -1", "Error for F 156 in control\n"},
        {"F 156 3", "Error for F 156 in control - 3 would pause the computation with nothing to "
                    "resume it; use 0\n"},
        {"F 158 -1 0", "Error for F 158 in control\n"},
    };
    // A case passes only when its text ends the run with the message shown.
    expect_refused(cases, std::size(cases));
}

// The same for F 160 to F 307.
TEST(DatasetsF100, LimitsOfF160ToF307) {
    // F 199 takes values above 0 and up to 50, so 0 and 50.01 both fail. F 206 and F 233 are
    // refused when no value follows.
    const RefusedText cases[] = {
        {"F 161 -1", "Error for F 161 in control\n"},
        {"F 164\n", "Error for F 164 in control\n"},
        {"F 167 -1", "Error for F 167 in control\n"},
        {"F 169 1\n", "Error for F 169 in control\n"},
        {"F 173\n", "Error for F 173 in control\n"},
        {"F 174\n", "Error for F 174 in control\n"},
        {"F 176 1\n", "Error for F 176 in control\n"},
        {"F 182\n", "Error for F 182 in control\n"},
        {"F 185 1\n", "Error for F 185 in control\n"},
        {"F 189 1\n", "Error for F 189 in control\n"},
        {"F 190\n", "Error for F 190 in control\n"},
        {"F 194\n", "Error for F 194 in control\n"},
        {"F 195 1\n", "Error for F 195 in control\n"},
        {"F 196\n", "Error for F 196 in control\n"},
        {"F 197\n", "Error for F 197 in control\n"},
        {"F 198\n", "Error for F 198 in control\n"},
        {"F 199 0", "Error for F 199 in control"},
        {"F 199 50.01", "Error for F 199 in control"},
        {"F 200 -1 0 0", "Error for F 200 in control"},
        {"F 200 0 -1e-9 0", "Error for F 200 in control"},
        {"F 200 0 0 -1e-9", "Error for F 200 in control"},
        {"F 200 0 0\n", "Error for F 200 in control"},
        {"F 206\n", "Error for F 206 in control"},
        // A negative thread count has no meaning.
        {"F 206 -1", "Error for F 206 in control"},
        {"F 207 1\n", "Error for F 207 in control\n"},
        {"F 207 1 -1", "Error for F 207 in control\n"},
        {"F 208\n", "Error for F 208 in control\n"},
        {"F 211 -1e-9", "Error for F 211 in control\n"},
        {"F 212 -1", "Error for F 212 in control\n"},
        {"F 220 -1", "Error for F 220 in control\n"},
        {"F 228 -1", "Error for F 228 in control\n"},
        {"F 233\n", "Error for F 233 in control"},
        {"F 240 -1 0 0 0 0 0 0", "Error for F 240 in control\n"},
        {"F 240 0 -1 0 0 0 0 0", "Error for F 240 in control\n"},
        {"F 240 0 0 -1 0 0 0 0", "Error for F 240 in control\n"},
        {"F 240 0 0 0 0 0 0\n", "Error for F 240 in control\n"},
        {"F 242 -1", "Error for F 242 in control\n"},
        {"F 243 -1", "Error for F 243 in control\n"},
        {"F 260 -1", "Error for F 260 in control\n"},
        {"F 286 -0.01", "Error for F 286 in control\n"},
        {"F 288 -1", "Error for F 288 in control\n"},
        {"F 300 -1 1", "Error for F 300 in control\n"},
        {"F 300 1 -1", "Error for F 300 in control\n"},
        {"F 302 -1", "Error for F 302 in control\n"},
        {"F 303 -1", "Error for F 303 in control\n"},
        {"F 304 -1", "Error for F 304 in control\n"},
        {"F 307 -0.01 0", "Error for F 307 in control\n"},
        {"F 307 0 -0.01", "Error for F 307 in control\n"},
        {"F 307 1\n", "Error for F 307 in control\n"},
    };
    // As above, each text must end the run with its message.
    expect_refused(cases, std::size(cases));
}

// Data sets with optional values, values per sediment size, or an effect that depends on
// another data set.
TEST(DatasetsF100, OptionalValuesAndOrder) {
    // In these cases, the order of the data sets within one control text changes the result.
    const StoredText cases[] = {
        // The options after the first are 0 when missing, even after an earlier F 174.
        {"F 174 1 2 3 4\nF 174 1\nF 16 0.5\n",
         [] {
             // The second F 174 sets b, c and d back to 0 even though the first one gave 2, 3 and
             // 4. The earlier values do not survive a shorter repeat.
             EXPECT_EQ(F174a, 1);
             EXPECT_EQ(F174b, 0);
             EXPECT_EQ(F174c, 0);
             EXPECT_EQ(F174d, 0);
             EXPECT_EQ(ksbed, 0.5);
         }},
        // F 207 with its first two values only keeps the defaults of the last two.
        {"F 207 1 5\nF 16 0.5\n",
         [] {
             // The second value, 5, overrides the default of 9. c and d keep their defaults of 0
             // and 3.
             EXPECT_EQ(stressmodel, 1);
             EXPECT_EQ(nstress, 5);
             EXPECT_EQ(F207c, 0);
             EXPECT_EQ(F207d, 3);
             EXPECT_EQ(ksbed, 0.5);
         }},
        {"F 207 1 5 7 8\n",
         [] {
             // With all four values present, c and d take the last two.
             EXPECT_EQ(F207c, 7);
             EXPECT_EQ(F207d, 8);
         }},
        // The explicit algebraic stress model has 22 components unless F 207 stands later.
        {"F 207 1 5\nF 220 12\n", [] { EXPECT_EQ(nstress, 22); }},
        {"F 220 12\nF 207 1 5\n", [] { EXPECT_EQ(nstress, 5); }},
        {"F 207 1 5\nF 220 9\n", [] { EXPECT_EQ(nstress, 5); }},
        // F 131 overwrites the cohesion of the size it names; the table holds every size.
        {"F 131 3 1.5\nF 131 3 2.5\n",
         [] {
             // The later F 131 for size 3 wins. Size 2, which no data set names, keeps its start
             // value of 0.
             EXPECT_EQ(cohesion[3], 2.5);
             EXPECT_EQ(cohesion[2], 0.0);
         }},
        // Flocculation asked for before the bed-change method: warned, kept.
        {"F 260 1\nF 37 2\n",
         [] {
             // Given before F 37, F 260 still keeps flocculation on, and the bed-change method of
             // 2 is stored as well. The only effect of the order is the warning in the log.
             EXPECT_EQ(flocculation, 1);
             EXPECT_EQ(SedMethod, 2);
             EXPECT_TRUE(log_holds("Warning: data set F 260"));
         }},
        {"F 37 2\nF 260 1\n", [] { EXPECT_FALSE(log_holds("Warning: data set F 260")); }},
        {"F 100 1\n",
         [] {
             // Switching the stress terms on also writes a line to the log, which the reader emits
             // as it stores the value.
             EXPECT_EQ(stressterms, 1);
             EXPECT_TRUE(log_holds("Including Stress terms\n"));
         }},
    };
    expect_stored(cases, std::size(cases));
}

// F 199 sets the sizes from 1 on as far as its values go; the others keep F 12's value.
TEST(DatasetsF100, SchmidtNumberPerSize) {
    // The second argument, 3, gives the number of sediment sizes that the per-size values may
    // cover.
    ProjectDir project;
    read_fresh_control("F 12 2\nF 199 4 5\nF 16 0.5\n", 3);
    // Worked through: F 12 2 first gives every size 1/2. F 199 4 5 then sets size 1 to 1/4 = 0.25
    // and size 2 to 1/5 = 0.2. Size 3 has no value of its own and stays at 0.5.
    EXPECT_DOUBLE_EQ(invschmidt[1], 0.25);
    EXPECT_DOUBLE_EQ(invschmidt[2], 0.2);
    // An exact compare is used here, because 0.5 is exact in binary.
    EXPECT_EQ(invschmidt[3], 0.5);
    EXPECT_EQ(ksbed, 0.5);

    // With as many values as sizes, the value after them is free text again.
    read_fresh_control("F 199 1 2 4 8\n", 3);
    // With three sizes, 1, 2 and 4 become 1, 0.5 and 0.25. The fourth number, 8, is not taken as a
    // value.
    EXPECT_DOUBLE_EQ(invschmidt[3], 0.25);
    // Size 4 lies beyond the three sizes and keeps 1.0, since this text has no F 12.
    EXPECT_EQ(invschmidt[4], 1.0);
}

// The thread count never exceeds what the runtime offers, and a cut count is said on standard
// error and in the log; 0 leaves one thread.
TEST(DatasetsF100, ThreadCount) {
    // The runtime's offer is read before any F 206 has been read, so it is the ceiling the reader
    // clips to.
    const int available = omp_get_max_threads();
    ProjectDir project;
    // Always more than the offer: with 8 threads offered, 11 are asked for and the run uses 8.
    const int asked = available + 3;
    // Standard error is captured so that the notice can be compared whole, prefix included.
    testing::internal::CaptureStderr();
    read_fresh_control("F 206 " + std::to_string(asked) + "\n");
    const std::string error = testing::internal::GetCapturedStderr();
    // The stored count is clipped down to the offer, not kept at the count that was asked for.
    EXPECT_EQ(NumChunks, available);
    // Line 2: read_fresh_control puts G 1 first.
    const std::string cut = "Notice: F 206 in control (line 2) asks for " + std::to_string(asked) +
                            " threads, OpenMP offers " + std::to_string(available) +
                            " (the cores of this machine, or OMP_NUM_THREADS): the run uses " +
                            std::to_string(available);
    // The copy on standard error carries the program prefix; the log copy is checked without it.
    EXPECT_EQ(error, "noruk: " + cut + "\n");
    EXPECT_TRUE(log_holds(cut));
    // The log keeps both numbers, the runtime's maximum and the value of F 206, next to the
    // clipped count.
    EXPECT_TRUE(log_holds("Max. number of threads: " + std::to_string(available) +
                          ", value F 206: " + std::to_string(asked) + "\n"));
    EXPECT_TRUE(log_holds("Using " + std::to_string(available) + " threads\n"));
    // After clipping, the runtime still offers the same maximum, so a second reading compares
    // against the same ceiling.
    EXPECT_EQ(omp_get_max_threads(), available);

    // What the runtime offers is taken without a word.
    testing::internal::CaptureStderr();
    // Asking for exactly the offer is within range, so no notice is written.
    read_fresh_control("F 206 " + std::to_string(available) + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(NumChunks, available);

    // A count of 0 is stored as 0 in NumChunks, while the runtime is left with a single thread.
    read_fresh_control("F 206 0\n");
    EXPECT_EQ(NumChunks, 0);
    EXPECT_TRUE(log_holds("Using 0 threads\n"));
    // The log states the 0 from F 206 in two lines, even though one thread runs.
    EXPECT_TRUE(log_holds("Number of threads: 0 (F 206)\n"));
    // The runtime's maximum drops to 1, so later parallel regions in this process run on one
    // thread.
    EXPECT_EQ(omp_get_max_threads(), 1);
}
