// Sediment initialisation: Rouse profiles over the bed concentration, the inflow load of data
// set I, the boxes of G 4, G 5 and G 20, the restart files, the bed shear of the roughness
// layer, the Shields distribution of the bed and the run's log.
#include "common/exitstatus.h"
#include "common/log.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "sediment_state.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double TAU = 2.0;                     // N/m2 of bed shear everywhere
const double SIZES[] = {0.002, 0.0005, 0.0002}; // m
const double FALLS[] = {0.2, 0.06, 0.02};       // m/s: Rouse numbers 11.2, 3.35, 1.12

// A channel with the given number of sizes in equal shares in a thick bed, uniform flow at
// 1 m/s and the shear TAU.
void lay_sediment(int sizes) {
    Channel channel = straight_channel();
    channel.nsizes = sizes;
    sedtest::Flow flow;
    flow.bedshear = TAU;
    ASSERT_TRUE(sedtest::start_channel(channel, flow));
    shieldscrit = 0.05;
    for (int i = 0; i <= xnumber + 1; i++) {
        sectionvelocity[i] = 1.0;
        hydraulicradius[i] = 0.5;
    }
    manning[0] = 40.0;
    for (int n = 1; n <= sizes; n++) {
        diameter[n] = SIZES[n - 1];
        fallvelocity[n] = FALLS[n - 1];
    }
    sedtest::each_column([&](int i, int j) {
        for (int n = 1; n <= sizes; n++) {
            BSedDistrib[n][i][j] = 1.0 / sizes;
        }
        BSedDistrib[0][i][j] = InactiveDistrib[0][i][j] = 2.0;
    });
}

// conres, fracres and compres.pre of one size and no water-quality component, each holding
// the record of the corner ghost (1, 1) alone.
void write_corner_start_files() {
    write_file("conres", "1 1 2 0.0 0.0\n");
    write_file("fracres", "1 1 1.0 1.0 1.0 1.0\n");
    write_file("compres.pre", "1 1 2\n");
}

double rouse_number(int n) {
    return FALLS[n - 1] / (0.4 * std::sqrt(TAU / 1000.0));
}

// Sediment load through the inflow faces of cross-section 1, kg/s.
double inflow_load(int n) {
    double load = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            load += (xvel[1][j][k] * normi[1][j][0] + yvel[1][j][k] * normi[1][j][1]) *
                    areai[1][j][k] * conc[n][1][j][k];
        }
    }
    return 1000.0 * sedgravity * load;
}

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

} // namespace

// Above the bed cell a Rouse profile of the size's Rouse number w / (kappa u*), its distances
// measured from the centre of the bed cell: h' = distance to the surface, z to the cell.
TEST(Suspinit, RouseProfilesOverTheBedConcentration) {
    ProjectDir project;
    lay_sediment(3);
    suspinit();
    for (int i : {3, xnumber + 1}) {
        for (int n = 1; n <= 3; n++) {
            SCOPED_TRACE(testing::Message() << "size " << n << " section " << i);
            const double bedvalue = conc[n][i][3][0] / 3.0 + 1e-15;
            EXPECT_DOUBLE_EQ(conc[n][i][3][2], bedvalue);
            EXPECT_DOUBLE_EQ(conc[n][i][3][1], bedvalue);
            const double a = halfdz[i][3][2];
            const double surface = cells_depth(i, 3) - a;
            for (int k = 3; k <= znumber; k++) {
                const double z = sedtest::centre_height(i, 3, k) - a;
                const double expected =
                    rouse_number(n) > 10.0
                        ? 0.0
                        : bedvalue *
                              std::pow((surface - z) / z * a / (surface - a), rouse_number(n));
                EXPECT_NEAR(conc[n][i][3][k], expected, 1e-12 * bedvalue) << k;
            }
            EXPECT_EQ(conc[n][i][3][znumber + 1], 0.0);
            EXPECT_EQ(conc[n][i][3][znumber + 2], 0.0);
        }
    }
    // The coarse size (Rouse number above 10) stays in the bed cell; the finer ones reach up.
    EXPECT_EQ(conc[1][3][3][3], 0.0);
    EXPECT_GT(conc[3][3][3][znumber] / conc[3][3][3][2], conc[2][3][3][znumber] / conc[2][3][3][2]);
}

// The profiles at the inflow carry exactly the sediment inflow of data set I; a size without
// inflow is cleared there. The totals sum the sizes.
TEST(Suspinit, InflowProfilesCarryTheGivenLoad) {
    ProjectDir project;
    lay_sediment(3);
    inflowconc[1] = 0.0;
    inflowconc[2] = 0.3; // kg/s
    inflowconc[3] = 0.05;
    suspinit();
    EXPECT_NEAR(inflow_load(2), 0.3, 1e-12 * 0.3);
    EXPECT_NEAR(inflow_load(3), 0.05, 1e-12 * 0.05);
    for (int i = 0; i <= 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(conc[1][i][j][k], 0.0);
            }
        }
    }
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_DOUBLE_EQ(conc[0][i][j][k],
                                 conc[1][i][j][k] + conc[2][i][j][k] + conc[3][i][j][k]);
            }
        }
    }
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Corr. between calc. and given inflow of sediments\n"
                       "in upstream profile for l = 1 is: 0\n\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(count_of(log, "Initial bed material load is "), 3);
}

// With the F 7 letter Z the inflow profile is nearly uniform (Rouse number 0.02).
TEST(Suspinit, LetterZMakesTheInflowProfileUniform) {
    ProjectDir project;
    lay_sediment(2);
    optionZ = 1;
    inflowconc[2] = 0.1;
    suspinit();
    const double a = halfdz[1][3][2];
    const double surface = cells_depth(1, 3) - a;
    for (int k = 3; k <= znumber; k++) {
        const double z = sedtest::centre_height(1, 3, k) - a;
        EXPECT_NEAR(conc[2][1][3][k] / conc[2][1][3][2],
                    std::pow((surface - z) / z * a / (surface - a), 0.02), 1e-12);
    }
    // Elsewhere the size's own Rouse number (3.35) holds.
    EXPECT_LT(conc[2][2][3][znumber], 0.01 * conc[2][2][3][2]);
}

// A size that flows in but is missing from the bed next to the inflow gets the share 0.01
// there before the shares of the inflow cross-section are normalised.
TEST(Suspinit, InflowingSizeMissingFromTheBed) {
    ProjectDir project;
    lay_sediment(2);
    sedtest::each_column([](int i, int j) {
        BSedDistrib[1][i][j] = 0.5;
        BSedDistrib[2][i][j] = 0.0;
    });
    inflowconc[2] = 0.1;
    suspinit();
    for (int j = 2; j <= ynumber; j++) {
        EXPECT_NEAR(BSedDistrib[1][1][j], 0.5 / 0.51, 1e-12);
        EXPECT_NEAR(BSedDistrib[2][1][j], 0.01 / 0.51, 1e-12);
    }
    EXPECT_NEAR(inflow_load(2), 0.1, 1e-12);
}

// G 4 sets one cell, G 5 a box (bounds included), G 20 one size per box with later records
// over earlier ones; the totals are summed after them. Indices beyond the arrays set nothing
// there.
TEST(Suspinit, InitialBoxesOverTheProfiles) {
    struct Case {
        const char* name;
        int i1, i2, j1, j2, k1, k2; // G 4 (i2 = 0) or G 5
    };
    const Case cases[] = {
        {"OneCell", 3, 0, 3, 0, 3, 0},
        {"Box", 2, 3, 2, 4, 3, 4},
        {"BoxReachingOffTheArrays", 5, 40, -3, 2, 4, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        lay_sediment(2);
        bedinitmode = c.i1;
        bedinitmode2 = c.i2;
        bedinitA = c.j1;
        bedinitC = c.j2;
        bedinitB = c.k1;
        bedinitD = c.k2;
        bedinitfrac[1] = 0.125;
        bedinitfrac[2] = 0.25;
        ConcinitNo = 2;
        Concinit[0] = {4, 4, 2, 5, 2, 5, 2, 0.5};
        Concinit[1] = {4, 4, 3, 3, 3, 3, 2, 0.75};
        suspinit();
        const bool single = c.i2 == 0;
        const int i2 = single ? c.i1 : c.i2;
        const int j2 = single ? c.j1 : c.j2;
        const int k2 = single ? c.k1 : c.k2;
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const bool inbox =
                        i >= c.i1 && i <= i2 && j >= c.j1 && j <= j2 && k >= c.k1 && k <= k2;
                    if (i == 4) {
                        EXPECT_EQ(conc[2][i][j][k], (j == 3 && k == 3) ? 0.75 : 0.5);
                    } else if (inbox) {
                        EXPECT_EQ(conc[1][i][j][k], 0.125);
                        EXPECT_EQ(conc[2][i][j][k], 0.25);
                    }
                    // The total is the sum of the sizes, inside the boxes too: a total
                    // formed before the boxes would keep the profiles' sum there.
                    EXPECT_DOUBLE_EQ(conc[0][i][j][k], conc[1][i][j][k] + conc[2][i][j][k]);
                }
            }
        }
    }
}

// The restart files lie over everything; the log says which of them were read, and that the
// concentrations or the bed came from conres or fracres whenever one of them was there.
TEST(Suspinit, RestartFilesComeLast) {
    struct Case {
        const char* name;
        bool conres;
        bool compres;
        const char* line;
    };
    const Case cases[] = {
        {"ConresOnly", true, false, "Have read from conres/fracres files \n"},
        {"WithCompres", true, true, "Have read from conres/fracres files \n"},
        {"CompresOnly", false, true, "Have not read from conres/fracres files \n"},
        {"None", false, false, "Have not read from conres/fracres files \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        lay_sediment(1);
        if (c.conres) {
            write_file("conres",
                       "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n"
                       "3 3 3 0.0625 0.0625\n");
        }
        if (c.compres) {
            write_file("compres.pre", "Concentrations in volume fractions.\n3 3 3\n");
        }
        suspinit();
        if (c.conres) {
            EXPECT_EQ(conc[1][3][3][3], 0.0625);
            EXPECT_EQ(conc[0][3][3][3], 0.0625);
        }
        const std::string log = read_file("boogie");
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(log.find("Have read 1 cells from file 'conres'\n") != std::string::npos,
                  c.conres);
        EXPECT_EQ(log.find("cells from file 'compres.pre'\n") != std::string::npos, c.compres);
    }
}

// Shields's distribution of the bed: the shear of the wall law can just move the size ds;
// the share finer than d is 0.6 + 1.32878 log10(d / ds), 0 below 0.354 ds, 1 from 2 ds on.
TEST(Suspinit, ShieldsDistributionOfTheBed) {
    ProjectDir project;
    lay_sediment(3);
    bedconcflags[0] = 1;
    rhosqrtcmu = 300.0;
    // ds = 0.001 m: the wall-law shear 300 k equals 0.05 x 9810 x 1.65 x 0.001.
    const double ds = 0.001;
    const double kinen2 = 0.05 * 9810.0 * 1.65 * ds / 300.0;
    sedtest::each_cell([&](int i, int j, int k) { kinen[i][j][k] = kinen2; });
    suspinit();
    auto finer = [&](double d) {
        const double r = d / ds;
        return r < 0.354 ? 0.0 : (r >= 2.0 ? 1.0 : 0.6 + 1.32878 * std::log10(r));
    };
    const double expected[] = {1.0 - finer(SIZES[1]), finer(SIZES[1]) - finer(SIZES[2]),
                               finer(SIZES[2])};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(BSedDistrib[0][i][j], 0.0);
            double sum = 0.0;
            for (int n = 1; n <= 3; n++) {
                EXPECT_NEAR(BSedDistrib[n][i][j], expected[n - 1], 1e-12) << n;
                sum += BSedDistrib[n][i][j];
            }
            EXPECT_NEAR(sum, 1.0, 1e-12);
        }
    }
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Using Shield's initialization for bed grain size distribution\n"),
              std::string::npos);
    EXPECT_EQ(log.find("Error in"), std::string::npos);
    // The initial profiles were built from the earlier, equal shares.
    EXPECT_DOUBLE_EQ(conc[2][3][3][2], conc[2][3][3][0] / 3.0 + 1e-15);
}

// Sizes out of order (a finer size before a coarser one, which the S reader refuses but the
// window's sediment dialog can set) make negative shares: no bed can be built from them, and
// the run ends naming the column, the share and the diameters of F 30's initialisation.
TEST(SuspinitDeathTest, ShieldsDistributionOfSizesOutOfOrderEndsTheRun) {
    ProjectDir project;
    lay_sediment(3);
    diameter[2] = 0.0002;
    diameter[3] = 0.0005;
    bedconcflags[0] = 1;
    rhosqrtcmu = 300.0;
    sedtest::each_cell(
        [](int i, int j, int k) { kinen[i][j][k] = 0.05 * 9810.0 * 1.65 * 0.001 / 300.0; });
    // Size 2 (0.2 mm) has nothing finer than it, size 3 (0.5 mm) the share 0.6 + 1.32878
    // log10(0.5).
    const double negative = -(0.6 + 1.32878 * std::log10(0.5));
    char line[100];
    std::snprintf(line, sizeof line, "Error in in BedInitDistrib, bedgrain\\(2,2,2\\) = %lf",
                  negative);
    EXPECT_EXIT(suspinit(), testing::ExitedWithCode(shell_status(ExitStatus::input)),
                std::string(line) + ".*F 30 in control.* 2: 0.0002 m 3: 0.0005 m");
}

// One size: its share stays as given.
TEST(Suspinit, OneSizeKeepsItsShare) {
    ProjectDir project;
    lay_sediment(1);
    bedconcflags[0] = 1;
    sedtest::each_column([](int i, int j) { BSedDistrib[1][i][j] = 0.7; });
    suspinit();
    EXPECT_EQ(BSedDistrib[1][3][3], 0.7);
    EXPECT_EQ(BSedDistrib[0][3][3], 2.0);
}

// F 189: the bed shear as the drag of the flow inside the roughness layer of height h, each
// cell's momentum flux rho u|u| dz / h weighted by (1 - z / h) at its centre height z. 11 and
// 12 leave the bed cell to the wall law (rho sqrt(c_mu) k); 11 and 13 take the share 1 - b,
// 12 a layer b h high.
TEST(Suspinit, BedShearInsideTheRoughnessLayer) {
    const double h = 0.6;                              // m, roughness
    const double k2 = 0.004;                           // m2/s2 in the bed cell
    const double u[] = {0.0, 0.0, 0.5, 0.8, 1.0, 1.2}; // m/s of the cells 2..5
    struct Case {
        int option;
        double b;
    };
    const Case cases[] = {{11, 0.2}, {12, 0.9}, {13, 0.2}, {11, 0.0}, {13, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.b);
        ProjectDir project;
        lay_sediment(1);
        F189option = c.option;
        F189value = c.b;
        rhosqrtcmu = 300.0;
        sedtest::each_cell([&](int i, int j, int k) {
            xvel[i][j][k] = k <= 5 ? u[k] : 0.0;
            kinen[i][j][k] = k2;
        });
        sedtest::each_column([&](int i, int j) { roughness[i][j] = h; });
        suspinit();
        // Even layers of 0.25 m: cell centres at 0.125 and 0.375 m lie inside the layer.
        const double dz = 0.125;
        double drag = 0.0; // per unit plan area
        if (c.option == 12) {
            const double layer = c.b * h;
            drag = (1.0 - 0.375 / layer) * dz * 1000.0 * u[3] * u[3] / layer;
        } else {
            if (c.option == 13) {
                drag += (1.0 - 0.125 / h) * (1.0 - c.b) * dz * 1000.0 * u[2] * u[2] / h;
            }
            drag += (1.0 - 0.375 / h) * (1.0 - c.b) * dz * 1000.0 * u[3] * u[3] / h;
        }
        const double expected = drag + (c.option == 13 ? 0.0 : 300.0 * k2);
        for (int i = 1; i <= xnumber + 1; i++) {
            EXPECT_NEAR(bedshear[i][3], expected, 1e-12 * expected) << i;
        }
    }
}

// The log of a run: the entrance shear rho g (U / M)^2 / R^(1/3), the method, the steps.
TEST(Suspinit, LogOfTheMethod) {
    struct Case {
        char letter;
        const char* line;
    };
    const Case cases[] = {
        {'Y', "Using Yang's streampower formula\n"},
        {'S', "Using Shen and Hung's formula\n"},
        {'R', "Using van Rijn's method with parameters: 0.015000 1.500000 0.300000\n"},
        {'M', "Using Mayer-Peter-Mueller's bedload formula\n"},
        {'I', "Using Einstein's beload formula\n"},
        {'E', "Using Engelund-Hansen's total load formula\n"},
        {'A', "Using Ackers and White's formula\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        ProjectDir project;
        lay_sediment(1);
        // Restart files present (the reader leaves the status line alone), each with the
        // record of a corner ghost alone, which no flow cell reads.
        write_corner_start_files();
        boogie_truncate();
        sedformula = c.letter;
        suspinit();
        char shear[64];
        std::snprintf(shear, sizeof shear, "Shear in entrance: %lg \n",
                      9810.0 * (1.0 / 40.0) * (1.0 / 40.0) / std::pow(0.5, 0.3333));
        const std::string expectedstart = std::string(" In suspinit\n\n") + shear + c.line +
                                          "Have calculated bed sediment concentration\n";
        const std::string log = read_file("boogie");
        EXPECT_EQ(log.substr(0, expectedstart.size()), expectedstart);
        EXPECT_NE(log.find("conc(1,2,2,2)="), std::string::npos);
        EXPECT_EQ(get_statustext(), " Initializing sediment conc.");
        EXPECT_EQ(get_steptext(), " In suspinit                ");
    }
}

// Every formula of the table of F 10 (and only one) computes the bed concentration of the
// set-up: the routine the table names, through the loops' routine table, so that a letter
// the reader takes never leaves the set-up without a bed concentration.
namespace {
std::string computedby;
} // namespace

TEST(Suspinit, EveryFormulaComputesWithTheRoutineOfTheTable) {
    std::vector<char> letters;
    for (const TransportFormula& formula : transport_formulas()) {
        SCOPED_TRACE(formula.letter);
        letters.push_back(formula.letter);
        ProjectDir project;
        lay_sediment(1);
        write_corner_start_files();
        sedimentlooproutines = default_sedimentlooproutines();
        sedimentlooproutines.bedconc = [] { computedby += "bedconc "; };
        sedimentlooproutines.sedcapacity = [] { computedby += "sedcapacity "; };
        computedby.clear();
        sedformula = formula.letter;
        suspinit();
        const bool vanrijn = formula.routine == &SedimentLoopRoutines::bedconc;
        EXPECT_EQ(computedby, vanrijn ? "bedconc " : "sedcapacity ");
        EXPECT_TRUE(log_holds(std::string("Using ") + formula.name)) << read_file("boogie");
    }
    sedimentlooproutines = default_sedimentlooproutines();
    // The letters of the log lines above, each once.
    EXPECT_EQ(std::string(letters.begin(), letters.end()), "AEIMRSY");
}

// Letter E keeps the run quiet; letter D logs every initial bed-cell concentration.
TEST(Suspinit, RunLettersOfTheLog) {
    {
        ProjectDir project;
        lay_sediment(1);
        boogie_truncate();
        inflowconc[1] = 0.1;
        debugmode = 'E';
        set_steptext("%s", "before");
        suspinit();
        const std::string log = read_file("boogie");
        EXPECT_EQ(log.rfind("Shear in entrance: ", 0), 0u);
        EXPECT_EQ(log.find("Initial bed material load"), std::string::npos);
        EXPECT_EQ(get_steptext(), "before");
        // The last status is the restart reader's, not the initialisation's.
        EXPECT_EQ(get_statustext(), "have not used 'compres.pre ' file ");
    }
    {
        ProjectDir project;
        lay_sediment(1);
        debugmode = 'D';
        suspinit();
        EXPECT_EQ(count_of(read_file("boogie"), "Init: conc(1,"), (xnumber + 1) * (ynumber - 1));
    }
}

// F 111 takes the bed concentration from the plug-in path: the library sets the bed shear of
// the wall law, rho sqrt(c_mu) k, in place of the flow's, and van Rijn's concentration from it.
TEST(Suspinit, PluginPathForTheBedConcentration) {
    ProjectDir project;
    lay_sediment(1);
    sedroutine = 1;
    suspinit();
    const double wallshear = 1000.0 * std::sqrt(0.09) * kinen[3][3][2];
    ASSERT_NE(wallshear, TAU);
    EXPECT_DOUBLE_EQ(bedshear[3][3], wallshear);
    const double plugin = conc[1][3][3][0];
    EXPECT_GT(plugin, 0.0);
    bedconc();
    EXPECT_NEAR(plugin, conc[1][3][3][0], 1e-12 * plugin);
}

// A size without a diameter stops the initialisation after the log line: no bed
// concentration, the concentrations cleared.
TEST(Suspinit, SizeWithoutDiameterStops) {
    ProjectDir project;
    lay_sediment(2);
    diameter[2] = 0.0;
    sedtest::each_cell([](int i, int j, int k) { conc[1][i][j][k] = 9.0; });
    suspinit();
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Error, diameter for size 2 = 0.000000\n"), std::string::npos);
    EXPECT_EQ(log.find("Have calculated"), std::string::npos);
    EXPECT_EQ(conc[1][3][3][0], 0.0);
    EXPECT_EQ(conc[1][3][3][3], 0.0);
}

TEST(Suspinit, UnknownLetterEndsTheRun) {
    EXPECT_EXIT(
        {
            ProjectDir project;
            lay_sediment(1);
            sedformula = 'Q';
            suspinit();
        },
        testing::ExitedWithCode(shell_status(ExitStatus::input)),
        "Error in bed concentration calling - suspinit");
}

TEST(Suspinit, LogThatCannotBeOpenedEndsTheRun) {
    EXPECT_EXIT(
        {
            ProjectDir project;
            lay_sediment(1);
            std::filesystem::remove("boogie");
            std::filesystem::create_directory("boogie");
            suspinit();
        },
        testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
        "cannot open file 'boogie' ");
}
