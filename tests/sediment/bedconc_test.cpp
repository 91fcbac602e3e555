// Bed concentration by van Rijn's method: the reference concentration and its critical shear
// (Shields curve, hiding, bed slope, cohesion), the characteristic grain sizes, the bed-form
// height and the bed roughness.
#include "sediment/sediment.h"
#include "sediment_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double G = 9.81;
constexpr double NU = 1e-6;
constexpr double GAMMA = 9810.0; // N/m3
constexpr double S = 2.65;

// The bed of a case: sizes (m, coarsest first) and their fractions in the active layer, the
// thickness of the two layers, the flow at the bed.
struct Bed {
    std::vector<double> diameters = {0.0003};
    std::vector<double> fractions = {1.0};
    double thickness = 5.0; // m, active + inactive
    double tau = 1.5;       // N/m2
    double kinen = 0.01;    // m2/s2
    double speed = 0.8;     // m/s of the bed cell
    double thetac = 0.05;   // F 11; 0 or less: the Shields curve
};

void lay_bed(const Bed& bed) {
    Channel channel = straight_channel();
    channel.nsizes = static_cast<int>(bed.diameters.size());
    sedtest::Flow flow;
    flow.velocity = bed.speed;
    flow.kinen = bed.kinen;
    flow.bedshear = bed.tau;
    ASSERT_TRUE(sedtest::start_channel(channel, flow));
    sedgravity = S;
    shieldscrit = bed.thetac;
    maxbedconc = 1e10; // no cap unless a case sets one
    for (int n = 1; n <= nsizes; n++) {
        diameter[n] = bed.diameters[n - 1];
        fallvelocity[n] = 0.02;
    }
    sedtest::each_column([&](int i, int j) {
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][i][j] = bed.fractions[n - 1];
        }
        BSedDistrib[0][i][j] = 0.5 * bed.thickness;
        InactiveDistrib[0][i][j] = 0.5 * bed.thickness;
        roughness[i][j] = 0.05;
    });
}

double dstar(double d) {
    return d * std::cbrt((S - 1.0) * G / (NU * NU));
}

double critical_of(double thetac, double d) {
    return thetac * GAMMA * (S - 1.0) * d;
}

// Van Rijn (1984): reference concentration at the level a for the transport stage T.
double vanrijn(double d, double stage, double a) {
    return 0.015 * d * std::pow(stage, 1.5) / (a * std::pow(dstar(d), 0.3));
}

// The transport stage behind a reference concentration of van Rijn's formula, and from it the
// critical shear that the routine used (with all of the shear acting on the grains).
double stage_of(double concentration, double d, double a) {
    return std::pow(concentration * a * std::pow(dstar(d), 0.3) / (0.015 * d), 1.0 / 1.5);
}

double used_critical(int n, int i, int j, double tau) {
    const double stage = stage_of(conc[n][i][j][0], diameter[n], bedhalfdz[2][j]);
    return tau / (1.0 + stage);
}

// Tolerance of results through D* = d ((s - 1) 9.81e12)^0.3333 against the exact cube root.
constexpr double DSTAR_ROUNDING = 1e-3;

} // namespace

// Van Rijn's reference concentration and the bed-load forms of F 84, for the cells of the
// grid and the ghost cross-sections (which take the flow of their neighbours).
TEST(BedConc, ReferenceConcentrationOfEachFormula) {
    struct Case {
        const char* name;
        int option; // F 84
    };
    const Case cases[] = {{"VanRijnSuspended", 0},  {"VanRijnBedLoad", 1}, {"Both", 2},
                          {"SimplifiedBedLoad", 3}, {"ShearForm", 5},      {"NoFormula", 4},
                          {"NoFormulaAbove", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bed bed;
        lay_bed(bed);
        bedloadoption = c.option;
        bedshear[1][3] = bedshear[xnumber + 1][3] = 0.0; // the ghosts take 2 and xnumber
        bedconc();
        const double d = bed.diameters[0];
        const double a = bedhalfdz[3][3];
        const double taucrit = critical_of(bed.thetac, d);
        const double stage = (bed.tau - taucrit) / taucrit;
        const double suspended = vanrijn(d, stage, a);
        // Van Rijn's bed load spread over the bed cell of height 2a moving at the bed speed.
        const double bedload = 0.053 * std::sqrt((S - 1.0) * G) * std::pow(d, 1.5) *
                               std::pow(stage, 2.1) / std::pow(dstar(d), 0.3) /
                               (2.0 * a * bed.speed);
        double expected = 0.0;
        switch (c.option) {
        case 0:
            expected = suspended;
            break;
        case 1:
            expected = bedload;
            break;
        case 2:
            expected = suspended + bedload;
            break;
        case 3:
            expected = 0.0053 * std::pow(stage, 2.2) * std::sqrt((S - 1.0) * G * d * d * d) /
                       (2.0 * a * bed.speed);
            break;
        case 5:
            expected = std::pow(bed.tau - taucrit, 1.5) /
                       (24.525 * std::pow((S - 1.0) / S, 2.0 / 3.0)) / (1000.0 * S) /
                       (2.0 * a * bed.speed);
            break;
        default:
            break;
        }
        for (int i : {1, 3, xnumber + 1}) {
            EXPECT_NEAR(conc[1][i][3][0], expected, DSTAR_ROUNDING * expected) << i;
        }
    }
}

// The bed-load forms spread the bed load over the bed cell moving at its speed. Grains under a
// shear travel at least at the shear velocity, however slowly the cell moves: a bed cell at
// rest or nearly so takes the concentration of a cell moving at u* = sqrt(tau / rho), not the
// capped maximum, and a faster cell keeps its own speed.
TEST(BedConc, BedLoadOfACellAtRestMovesAtTheShearVelocity) {
    constexpr double CAP = 0.3;
    for (int option : {1, 2, 3, 5}) {
        SCOPED_TRACE(option);
        auto concentration = [option](double speed) {
            Bed bed;
            bed.speed = speed;
            lay_bed(bed);
            maxbedconc = CAP;
            bedloadoption = option;
            bedconc();
            return conc[1][3][3][0];
        };
        const double ustar = std::sqrt(Bed{}.tau / 1000.0);
        const double atshear = concentration(ustar);
        ASSERT_GT(atshear, 0.0);
        ASSERT_LT(atshear, CAP);
        EXPECT_NEAR(concentration(0.0), atshear, 1e-12 * atshear);
        EXPECT_NEAR(concentration(1e-4), atshear, 1e-12 * atshear);
        // Faster than u*: the bed load part falls as 1 / speed (van Rijn's suspended part of
        // F 84 = 2 does not depend on the speed).
        EXPECT_LT(concentration(4.0 * ustar), atshear);
    }
}

// The Shields curve of the grain Reynolds number u* d / nu, u* = sqrt(0.3 k): its classical
// minimum near Re* = 10 and the constants it joins below 0.2 and above 500.
TEST(BedConc, ShieldsCurveOfTheGrainReynoldsNumber) {
    struct Case {
        double reynolds;
        double low; // theta_c expected within low..high
        double high;
    };
    const Case cases[] = {
        {0.1, 0.6, 0.6},           {0.2001, 0.875, 0.877},        {10.0, 0.03, 0.04},
        {500.0, 0.06245, 0.06253}, {800.0, 0.0624927, 0.0624927},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reynolds);
        Bed bed;
        bed.thetac = 0.0;
        const double d = bed.diameters[0];
        const double ustar = c.reynolds * NU / d;
        bed.kinen = ustar * ustar / 0.3;
        bed.tau = 30.0 * critical_of(c.high, d);
        lay_bed(bed);
        bedconc();
        const double thetac = used_critical(1, 3, 3, bed.tau) / (GAMMA * (S - 1.0) * d);
        EXPECT_GE(thetac, c.low * (1.0 - DSTAR_ROUNDING));
        EXPECT_LE(thetac, c.high * (1.0 + DSTAR_ROUNDING));
    }
}

// Hiding and exposure (Wu, Wang and Jia 2000, exponent -0.6): the fine grains shelter behind
// the coarse ones and need more shear, the coarse ones less. A layer without sediment has
// nothing to hide behind: the critical shear stays that of the flat bed, not 0 / 0.
TEST(BedConc, HidingAndExposureOfAMixture) {
    const std::vector<double> mixtures[] = {{0.4, 0.6}, {0.0, 0.0}};
    for (const std::vector<double>& fractions : mixtures) {
        SCOPED_TRACE(fractions[0]);
        Bed bed;
        bed.diameters = {0.002, 0.0005};
        bed.fractions = fractions;
        bed.tau = 10.0;
        lay_bed(bed);
        critshearoption = 4;
        critshearvalue = -0.6;
        bedconc();
        for (int n = 1; n <= 2; n++) {
            const double d = bed.diameters[n - 1];
            double exposed = 0.0;
            double hidden = 0.0;
            for (int m = 0; m < 2; m++) {
                exposed += fractions[m] * d / (d + bed.diameters[m]);
                hidden += fractions[m] * bed.diameters[m] / (d + bed.diameters[m]);
            }
            const double xi = hidden > 0.0 ? std::pow(exposed / hidden, -0.6) : 1.0;
            if (hidden > 0.0) {
                EXPECT_EQ(xi > 1.0, n == 2);
            }
            ASSERT_TRUE(std::isfinite(conc[n][3][3][0]));
            EXPECT_NEAR(used_critical(n, 3, 3, bed.tau), critical_of(bed.thetac, d) * xi,
                        DSTAR_ROUNDING * critical_of(bed.thetac, d));
        }
    }
}

// Bed slope of F 182: on a side slope of angle b (flow across the fall line) the factor is
// cos(b) sqrt(1 - r^2 tan^2 b) (Lane 1953), r the mean of the F 109 reciprocal repose tangents,
// and at least the third F 109 value; F 182 = 3 lets the first 10 degrees go; F 182 = 4
// spares the last cross-sections; F 240 takes the factor of the column in place of all of it
// (1 with the F 240 defaults).
TEST(BedConc, BedSlopeAcrossTheFlow) {
    const int last = straight_channel().xnumber;
    struct Case {
        const char* name;
        int optionb;
        int slopeoption;
        double angle;     // rad of side slope
        int i;            // cross-section looked at
        double lessangle; // rad the factor leaves out
        bool floor;       // the factor is held at the F 109 floor
        bool flat;        // no slope effect
    };
    const Case cases[] = {
        {"SideSlope", 1, 0, 0.3, 3, 0.0, false, false},
        {"FlatBed", 1, 0, 0.0, 3, 0.0, false, true},
        {"SteepSlopeHeldAtTheFloor", 1, 0, 0.78, 3, 0.0, true, false},
        {"FirstTenDegreesIgnored", 3, 0, 0.3, 3, 0.1745, false, false},
        {"UpstreamOfTheOutlet", 4, 0, 0.3, last - 1, 0.0, false, false},
        {"SparedAtTheOutlet", 4, 0, 0.3, last, 0.0, false, true},
        {"SparedAtTheOutletGhost", 4, 0, 0.3, last + 1, 0.0, false, true},
        {"ColumnFactorInstead", 1, 1, 0.3, 3, 0.0, false, true},
    };
    const double r = 0.5 * (1.23 + 0.78);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bed bed;
        bed.tau = 5.0;
        lay_bed(bed);
        optionB = c.optionb;
        slopeoption = c.slopeoption;
        sedtest::each_column([&](int i, int j) {
            normk[i][j][1][0] = 0.0;
            normk[i][j][1][1] = std::sin(c.angle);
            normk[i][j][1][2] = std::cos(c.angle);
        });
        bedconc();
        const double b = c.angle - c.lessangle;
        double factor = std::cos(b) * std::sqrt(1.0 - r * r * std::tan(b) * std::tan(b));
        if (c.floor) {
            factor = 0.2;
        }
        if (c.flat) {
            factor = 1.0;
        }
        const double flatcritical = critical_of(bed.thetac, bed.diameters[0]);
        EXPECT_NEAR(used_critical(1, c.i, 3, bed.tau), flatcritical * factor,
                    DSTAR_ROUNDING * flatcritical);
    }
}

// Cohesion adds to the critical shear everywhere (F 190 = 0) or only where the bed has been
// eroded below its initial level (F 190 = 1).
TEST(BedConc, CohesionWhereTheBedAllows) {
    struct Case {
        int rule;    // F 190
        bool eroded; // the corners of column (3, 3) lie 0.1 m below the initial bed
        bool applies;
    };
    const Case cases[] = {{0, false, true}, {1, false, false}, {1, true, true}, {2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rule << " " << c.eroded);
        Bed bed;
        bed.tau = 5.0;
        lay_bed(bed);
        cohesion[1] = 0.4; // N/m2
        F190int = c.rule;
        if (c.eroded) {
            for (int i = 2; i <= 3; i++) {
                for (int j = 2; j <= 3; j++) {
                    zc[i][j][1] -= 0.1;
                }
            }
        }
        bedconc();
        const double expected = critical_of(bed.thetac, bed.diameters[0]) + (c.applies ? 0.4 : 0.0);
        EXPECT_NEAR(used_critical(1, 3, 3, bed.tau), expected, DSTAR_ROUNDING * expected);
    }
}

// d90 of the active layer by linear interpolation between the midpoints of the size classes
// in the cumulative share finer, walked from the finest class up.
TEST(BedConc, D90OfTheActiveLayer) {
    struct Case {
        const char* name;
        std::vector<double> fractions;
        double d90; // m
    };
    // Sizes 4, 2 and 1 mm. Shares finer at the class midpoints: 0.3 (1 mm), 0.75 (2 mm),
    // 0.95 (4 mm): 0.9 lies three quarters of the way from 2 to 4 mm.
    const Case cases[] = {
        {"Interpolated", {0.1, 0.3, 0.6}, 0.0035},
        {"ReachedAtTheCoarsestMidpoint", {0.2, 0.3, 0.5}, 0.004},
        {"EmptyLayerGivesTheCoarsest", {0.0, 0.0, 0.0}, 0.004},
        {"FinestClassBeyondNinetyPercent", {0.0, 0.0, 1.9}, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bed bed;
        bed.diameters = {0.004, 0.002, 0.001};
        bed.fractions = c.fractions;
        lay_bed(bed);
        bedconc();
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                EXPECT_NEAR(d90bed[i][j], c.d90, 1e-15) << i << " " << j;
            }
        }
    }
}

// F 90 = 6 shares the shear by (26 d50^(1/6) / (20 ks^(1/6)))^1.5, the ratio of grain to
// total friction of Strickler's law. d50 of sizes 4, 2, 1 mm with fractions 0.1, 0.3, 0.6:
// 0.5 lies 0.2 / 0.45 of the way from the 1 mm midpoint (0.3) to the 2 mm one (0.75). A layer
// whose classes do not add up to a half takes the coarsest size, not an extrapolation.
TEST(BedConc, EffectiveShearFromD50) {
    struct Case {
        const char* name;
        std::vector<double> fractions;
        double d50; // m
    };
    const Case cases[] = {
        {"Interpolated", {0.1, 0.3, 0.6}, 0.001 + 0.001 * 0.2 / 0.45},
        {"EmptyLayer", {0.0, 0.0, 0.0}, 0.004},
        {"FinestClassBeyondAll", {0.0, 0.0, 1.5}, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bed bed;
        bed.diameters = {0.004, 0.002, 0.001};
        bed.fractions = c.fractions;
        bed.tau = 20.0;
        lay_bed(bed);
        shearoption = 6;
        sedtest::each_column([](int i, int j) { roughness[i][j] = 0.2; });
        bedconc();
        const double mu = std::pow(
            std::min(1.0, 26.0 * std::pow(c.d50, 1.0 / 6.0) / (20.0 * std::pow(0.2, 1.0 / 6.0))),
            1.5);
        for (int n = 1; n <= 3; n++) {
            const double d = bed.diameters[n - 1];
            const double taucrit = critical_of(bed.thetac, d);
            const double stage = stage_of(conc[n][3][3][0], d, bedhalfdz[3][3]);
            EXPECT_NEAR(taucrit * (1.0 + stage) / bed.tau, mu, 2e-3 * mu) << n;
        }
    }
}

// F 90 = 4 and 5 share the shear by (3 d90 / ks)^0.25. The roughness read is the one the
// column finds: the ghost at the outlet reads what column xnumber has just been given.
TEST(BedConc, EffectiveShearFromTheRoughness) {
    Bed bed;
    bed.tau = 20.0;
    lay_bed(bed);
    shearoption = 4;
    sedtest::each_column([](int i, int j) { roughness[i][j] = 0.3; });
    bedconc();
    const double d = bed.diameters[0];
    const double taucrit = critical_of(bed.thetac, d);
    auto mu_of = [&](int i) {
        return taucrit * (1.0 + stage_of(conc[1][i][3][0], d, bedhalfdz[2][3])) / bed.tau;
    };
    const double before = std::pow(3.0 * d / 0.3, 0.25);
    EXPECT_NEAR(mu_of(3), before, 2e-3 * before);
    EXPECT_NEAR(mu_of(xnumber), before, 2e-3 * before);
    const double after = std::pow(std::min(1.0, 3.0 * d / roughness[xnumber][3]), 0.25);
    EXPECT_NEAR(mu_of(xnumber + 1), after, 2e-3 * after);
    EXPECT_GT(std::fabs(after - before), 0.1 * before);
}

// Van Rijn's bed-form height (1984), from the mean transport stage of the sizes, limited to
// half the sediment thickness and to three depths; none in sheet flow (stage above 25).
// With it the roughness of F 90 = 3..5: 3 d90 plus the form roughness 1.1 Delta (1 -
// exp(-25 Delta / lambda)), dune length lambda = 7.3 H; where the sediment is thinner than
// d90, three times its thickness (at least F 16).
TEST(BedConc, BedFormsAndRoughness) {
    struct Case {
        const char* name;
        double tau;       // N/m2
        double thickness; // m
        int shear;        // F 90
        bool limited;     // the height is half the thickness
    };
    const Case cases[] = {
        {"DunesOnDeepSand", 1.5, 5.0, 3, false},    {"DunesOnThinSand", 1.5, 0.01, 4, true},
        {"SheetFlow", 10.0, 5.0, 5, false},         {"GrainRoughnessOnly", 1.5, 5.0, 2, false},
        {"RoughnessUntouched", 1.5, 5.0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bed bed;
        bed.tau = c.tau;
        bed.thickness = c.thickness;
        lay_bed(bed);
        shearoption = c.shear;
        bedconc();
        const double d = bed.diameters[0];
        const double depth = cells_depth(3, 3);
        const double taucrit = critical_of(bed.thetac, d);
        const double stage = (c.tau - taucrit) / taucrit;
        double height = 0.0;
        if (stage <= 25.0) {
            height = 0.11 * depth * std::pow(d / depth, 0.3) * (1.0 - std::exp(-0.5 * stage)) *
                     (25.0 - stage);
        }
        if (c.limited) {
            height = 0.5 * c.thickness;
        }
        EXPECT_NEAR(bedformheight[3][3], height, 1e-12);
        double roughnessexpected = 0.05;
        if (c.shear == 2) {
            roughnessexpected = 3.0 * d;
        } else if (c.shear >= 3) {
            roughnessexpected =
                3.0 * d + 1.1 * height * (1.0 - std::exp(-25.0 * height / (7.3 * depth)));
        }
        EXPECT_NEAR(roughness[3][3], roughnessexpected, 1e-12);
        EXPECT_EQ(roughness[3][1], roughness[3][2]);
        EXPECT_EQ(roughness[3][ynumber + 1], roughness[3][ynumber]);
    }
}

// Sediment thinner than d90 roughens the bed by three times its thickness, at least F 16;
// F 90 = 2 looks at the column itself, 3..5 at the column whose flow it takes.
TEST(BedConc, ThinSedimentRoughness) {
    struct Case {
        int shear;
        double thickness; // m, of cross-section 1 only
        double expected;  // roughness of cross-section 1
    };
    const double d = 0.0003;
    const Case cases[] = {
        {2, 0.0002, 0.0006},
        {2, 0.00001, 0.0001}, // F 16 above three times the thickness
        {3, 0.0002, 3.0 * d}, // the flow's column 2 is deep: grain roughness
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shear << " " << c.thickness);
        Bed bed;
        bed.tau = 100.0; // sheet flow: no bed forms
        lay_bed(bed);
        shearoption = c.shear;
        ksbed = 0.0001;
        for (int j = 0; j <= ynumber + 1; j++) {
            BSedDistrib[0][1][j] = InactiveDistrib[0][1][j] = 0.5 * c.thickness;
        }
        bedconc();
        EXPECT_NEAR(roughness[1][3], c.expected, 1e-15);
    }
}

// A bed cell that is not active takes up nothing, but its shear still shapes the bed forms;
// with F 90 above 6 no size moves at all.
TEST(BedConc, InactiveBedCellsAndNoTransport) {
    Bed bed;
    lay_bed(bed);
    celltype[3][3][2] = 0;
    bedconc();
    EXPECT_EQ(conc[1][3][3][0], 0.0);
    EXPECT_EQ(bedformheight[3][3], 0.0);
    EXPECT_GT(conc[1][4][3][0], 0.0);
    EXPECT_GT(bedformheight[4][3], 0.0);

    lay_bed(bed);
    shearoption = 6;
    sedtest::each_column([](int i, int j) { roughness[i][j] = 1e6; }); // mu nearly 0
    bedconc();
    EXPECT_EQ(conc[1][3][3][0], 0.0);
    EXPECT_GT(bedformheight[3][3], 0.0);

    lay_bed(bed);
    shearoption = 7;
    bedconc();
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(conc[1][i][j][0], 0.0);
        }
    }
}

// F 60 = 1 carries the concentration down from the bed-cell centre to the roughness height
// by Rouse's profile, Z = 2.5 w / u*; F 55 caps the result.
TEST(BedConc, RouseCorrectionAndCap) {
    Bed bed;
    lay_bed(bed);
    bedconc();
    const double plain = conc[1][3][3][0];
    lay_bed(bed);
    bedconcoption = 1;
    sedtest::each_column([](int i, int j) { roughness[i][j] = 0.05; });
    bedconc();
    const double depth = cells_depth(3, 3);
    const double z = halfdz[3][3][2] - 0.05;
    const double rouse = 2.5 * 0.02 / std::sqrt(0.3 * bed.kinen);
    const double factor = std::pow((depth - z) / z * 0.05 / (depth - 0.05), rouse);
    ASSERT_LT(factor, 1.0);
    EXPECT_NEAR(conc[1][3][3][0], plain * factor, 1e-12 * plain);

    lay_bed(bed);
    maxbedconc = 0.5 * plain;
    bedconc();
    EXPECT_EQ(conc[1][3][3][0], 0.5 * plain);
}

// F 167 smooths the roughness once with weights 1/2 for the column and 1/8 for each
// neighbour: a spike spreads, a uniform field stays.
TEST(BedConc, RoughnessSmoothing) {
    Bed bed;
    lay_bed(bed);
    F167switch = 1;
    sedtest::each_column([](int i, int j) { roughness[i][j] = 0.1; });
    roughness[3][3] = 0.9;
    bedconc();
    EXPECT_NEAR(roughness[3][3], 0.5 * 0.9 + 0.125 * 4 * 0.1, 1e-15);
    EXPECT_NEAR(roughness[4][3], 0.5 * 0.1 + 0.125 * (0.9 + 3 * 0.1), 1e-15);
    EXPECT_NEAR(roughness[5][5], 0.1, 1e-15);
}
