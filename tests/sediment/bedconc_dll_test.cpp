// Bed concentration through the bed-formula plug-in (F 111 > 0): the library of this project
// stands in with van Rijn's method of the built-in formulas, so a run through the plug-in gives
// the built-in bed concentration, bed forms and roughness; the routine sets the bed shear of the
// wall law, the grain sizes of the active layer and the side rows.
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "sediment_state.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double S = 2.65;
const double WALL_SHEAR_PER_K = 1000.0 * std::sqrt(0.09); // rho sqrt(c_mu), N/m2 per m2/s2

// A bed that differs from column to column: k of the bed cell, the near-bed flow, the bed
// slope, the active-layer composition and the layer thicknesses. The boundary rows i = 1 and
// xnumber + 1 repeat their neighbours, as the built-in method reads them.
struct Bed {
    std::vector<double> diameters = {0.0003};
    double thetac = 0.05;
    double kinen = 0.01;    // m2/s2, varied by up to a factor 4 over the columns
    double tilt = 0.0;      // rad of bed slope across the flow, varied over the columns
    double thickness = 2.0; // m of active + inactive layer
};

int source_section(int i) {
    return std::clamp(i, 2, xnumber);
}

void lay_bed(const Bed& bed) {
    Channel channel = straight_channel();
    channel.nsizes = static_cast<int>(bed.diameters.size());
    ASSERT_TRUE(sedtest::start_channel(channel));
    sedgravity = S;
    shieldscrit = bed.thetac;
    rhosqrtcmu = WALL_SHEAR_PER_K;
    timestep = 10.0;
    maxbedconc = 1e10;
    for (int n = 1; n <= nsizes; n++) {
        diameter[n] = bed.diameters[n - 1];
        fallvelocity[n] = 0.02 / n;
    }
    sedtest::each_column([&](int i, int j) {
        const int s = source_section(i);
        const double wave = 0.5 + 0.5 * std::sin(1.3 * s + 0.7 * j);
        for (int k = 0; k <= znumber + 1; k++) {
            kinen[i][j][k] = bed.kinen * (1.0 + 3.0 * wave) * (1.0 + 0.1 * k);
            xvel[i][j][k] = 0.6 + 0.3 * wave;
            yvel[i][j][k] = 0.2 * std::cos(0.9 * s + j);
            eddyvisc[i][j][k] = 0.01;
            halfdz[i][j][k] = halfdz[s][j][k];
        }
        const double angle = bed.tilt * (0.5 + wave);
        normk[i][j][1][0] = 0.3 * std::sin(angle);
        normk[i][j][1][1] = std::sqrt(0.91) * std::sin(angle);
        normk[i][j][1][2] = std::cos(angle);
        double total = 0.0;
        for (int n = 1; n <= nsizes; n++) {
            total += 1.0 + 0.5 * std::sin(s + 2.0 * n + j);
        }
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][i][j] = (1.0 + 0.5 * std::sin(s + 2.0 * n + j)) / total;
        }
        BSedDistrib[0][i][j] = 0.25 * bed.thickness;
        InactiveDistrib[0][i][j] = 0.75 * bed.thickness * (0.5 + wave);
        roughness[i][j] = 0.02;
        bedformheight[i][j] = 0.0;
        d90bed[i][j] = 0.0;
        bedshear[i][j] = WALL_SHEAR_PER_K * kinen[i][j][2];
    });
}

// The fields a bed-concentration routine writes, for the cross-sections 1..xnumber + 1.
struct BedFields {
    std::vector<double> conc;
    std::vector<double> bedforms;
    std::vector<double> roughness;
    std::vector<double> d90;
};

BedFields fields() {
    BedFields f;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int n = 1; n <= nsizes; n++) {
                f.conc.push_back(conc[n][i][j][0]);
            }
            f.bedforms.push_back(bedformheight[i][j]);
            f.roughness.push_back(roughness[i][j]);
            f.d90.push_back(d90bed[i][j]);
        }
    }
    return f;
}

void expect_equal(const std::vector<double>& plugin, const std::vector<double>& builtin,
                  const char* what) {
    ASSERT_EQ(plugin.size(), builtin.size());
    double largest = 0.0;
    for (double value : builtin) {
        largest = std::max(largest, std::fabs(value));
    }
    for (std::size_t m = 0; m < plugin.size(); m++) {
        // Round-off: D* through the exponent 0.3333 of a product formed in another order,
        // sqrt(0.09) for 0.3 and the specific gravity recovered from sqrt((s - 1) g).
        EXPECT_NEAR(plugin[m], builtin[m], 1e-12 * largest) << what << " at " << m;
    }
}

} // namespace

// A run through the plug-in gives what the built-in van Rijn method gives from the same flow,
// for every formula and option the library reproduces.
TEST(BedConcDll, GivesTheBuiltInBedConcentration) {
    struct Case {
        const char* name;
        Bed bed;
        std::function<void()> options;
    };
    const Bed mixture{{0.01, 0.001, 0.0002}, 0.05, 0.01, 0.0, 2.0};
    const Bed sloping{{0.0003}, 0.05, 0.01, 0.25, 2.0};
    // More sizes than the 29 that the library's fraction vector was once sized for.
    Bed many;
    many.diameters.clear();
    for (int n = 0; n < 35; n++) {
        many.diameters.push_back(0.004 * std::pow(0.9, n));
    }
    const Case cases[] = {
        {"VanRijn", Bed{}, [] {}},
        {"MixtureWithASizeAtRest", mixture, [] {}},
        {"ShieldsCurve", Bed{{0.002, 0.0003}, 0.0, 0.01, 0.0, 2.0}, [] {}},
        {"HidingAndExposure", mixture,
         [] {
             critshearoption = 4;
             critshearvalue = -0.6;
         }},
        {"SlopeAlongTheFlow", sloping, [] { optionB = 1; }},
        {"SlopeBeforeTheLastSection", sloping, [] { optionB = 4; }},
        {"VanRijnBedLoad", mixture, [] { bedloadoption = 1; }},
        {"SuspendedAndBedLoad", mixture, [] { bedloadoption = 2; }},
        {"SimplifiedBedLoad", Bed{}, [] { bedloadoption = 3; }},
        {"ShearForm", Bed{}, [] { bedloadoption = 5; }},
        {"NoFormula", Bed{}, [] { bedloadoption = 4; }},
        {"RouseCorrection", mixture, [] { bedconcoption = 1; }},
        {"SheetFlow", Bed{{0.0002}, 0.05, 0.5, 0.0, 2.0}, [] { shearoption = 3; }},
        {"GrainRoughness", mixture, [] { shearoption = 2; }},
        {"FormRoughness", mixture, [] { shearoption = 3; }},
        {"ThinLayerRoughness", Bed{{0.01, 0.001}, 0.05, 0.01, 0.0, 0.01},
         [] {
             shearoption = 3;
             ksbed = 0.005;
         }},
        {"SmoothedRoughness", mixture,
         [] {
             shearoption = 3;
             F167switch = 1;
         }},
        {"GrainShareOfTheShear", mixture, [] { shearoption = 6; }},
        {"NoGrainShear", Bed{}, [] { shearoption = 7; }},
        {"CappedConcentration", Bed{}, [] { maxbedconc = 1e-4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        lay_bed(c.bed);
        c.options();
        bedconc();
        const BedFields builtin = fields();
        lay_bed(c.bed);
        c.options();
        sedroutine = 1;
        // The plug-in sets the bed shear itself.
        sedtest::each_column([](int i, int j) { bedshear[i][j] = -1.0; });
        bedconc_dll();
        const BedFields plugin = fields();
        expect_equal(plugin.conc, builtin.conc, "concentration");
        expect_equal(plugin.bedforms, builtin.bedforms, "bed forms");
        if (shearoption <= 5) {
            expect_equal(plugin.roughness, builtin.roughness, "roughness");
        } else {
            // The library is not given the roughness it would keep: it returns that of F 16.
            EXPECT_EQ(roughness[3][3], ksbed);
        }
        if (nsizes > 1) {
            expect_equal(plugin.d90, builtin.d90, "d90");
        }
        double total = 0.0;
        for (double value : plugin.conc) {
            total += value;
        }
        EXPECT_EQ(total > 0.0, shearoption < 7 && bedloadoption != 4) << total;
    }
}

// Every column of the sweep, the boundary rows included, takes the bed shear of the wall law
// from its own bed cell, rho sqrt(c_mu) k; the side rows take none.
TEST(BedConcDll, BedShearOfTheWallLawInEveryRow) {
    ProjectDir project;
    lay_bed(Bed{});
    sedtest::each_column([](int i, int j) {
        kinen[i][j][2] = 0.001 * (i + 10 * j);
        bedshear[i][j] = -1.0;
    });
    bedconc_dll();
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            const bool swept = j >= 2 && j <= ynumber;
            EXPECT_NEAR(bedshear[i][j], swept ? WALL_SHEAR_PER_K * kinen[i][j][2] : -1.0, 1e-13)
                << i << " " << j;
        }
    }
}

// With one size d90 is that size and d90bed keeps what it held, but the side rows still copy
// their neighbours; F 90 below 2 leaves the roughness of the swept columns alone.
TEST(BedConcDll, OneSizeKeepsD90AndTheRoughness) {
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        ProjectDir project;
        lay_bed(Bed{});
        shearoption = option;
        sedtest::each_column([](int i, int j) {
            d90bed[i][j] = 0.1 * i + 0.01 * j;
            roughness[i][j] = 0.2 * i + 0.03 * j;
        });
        sedroutine = 1;
        bedconc_dll();
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_EQ(d90bed[i][j], 0.1 * i + 0.01 * j);
                EXPECT_EQ(roughness[i][j], 0.2 * i + 0.03 * j);
            }
            EXPECT_EQ(d90bed[i][1], d90bed[i][2]);
            EXPECT_EQ(d90bed[i][ynumber + 1], d90bed[i][ynumber]);
            EXPECT_EQ(roughness[i][1], roughness[i][2]);
            EXPECT_EQ(roughness[i][ynumber + 1], roughness[i][ynumber]);
        }
    }
}
