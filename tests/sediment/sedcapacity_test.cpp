// Bed concentration from the transport formulas, each against its published closed form:
// the capacity q_s (m2/s) spread over the Rouse-weighted log-law flux of the column.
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

namespace {

constexpr double G = 9.81;
constexpr double NU = 1e-6;
constexpr double RHO = 1000.0;

// The sediment, flow and column of a case.
struct Column {
    double d;        // m
    double ws;       // m/s
    double s;        // specific gravity
    double tau;      // N/m2
    double thetac;   // F 11
    double velocity; // m/s, every cell
    double strickler;
};

Column sand() {
    return {0.0005, 0.05, 2.65, 2.0, 0.05, 1.0, 40.0};
}

void lay_column(const Column& c) {
    sedtest::Flow flow;
    flow.velocity = c.velocity;
    flow.bedshear = c.tau;
    ASSERT_TRUE(sedtest::start_channel(straight_channel(), flow));
    diameter[1] = c.d;
    fallvelocity[1] = c.ws;
    sedgravity = c.s;
    shieldscrit = c.thetac;
    manning[0] = c.strickler;
}

double ustar_of(const Column& c) {
    return std::sqrt(c.tau / RHO);
}
double theta_of(const Column& c) {
    return c.tau / (RHO * G * (c.s - 1.0) * c.d);
}

// The flux that carries the capacity: the bed cell's own, and above it the log law weighted
// by Rouse's profile relative to the half height a of the bed cell.
double carrying_flux(const Column& c, int i, int j) {
    const double ustar = ustar_of(c);
    const double depth = cells_depth(i, j);
    const double a = halfdz[i][j][2];
    const double ks = std::pow(26.0 / c.strickler, 6);
    const double rouse = c.ws / (0.4 * ustar);
    double flux = std::fabs(xvel[i][j][2]) * 2.0 * a;
    for (int k = 3; k <= znumber; k++) {
        const double z = sedtest::centre_height(i, j, k);
        const double loglaw = ustar / 0.4 * std::log(30.0 * z / ks);
        flux += std::max(0.0, loglaw) * 2.0 * halfdz[i][j][k] *
                std::pow((depth - z) / z * a / (depth - a), rouse);
    }
    return flux;
}

// Depth-averaged speed and energy slope of a column with one velocity everywhere.
double slope_of(const Column& c) {
    return c.tau / (RHO * G * 1.0);
}

// Published capacities, m2/s of grains per metre width.
double engelund_hansen(const Column& c) {
    return 0.05 * c.velocity * c.velocity * std::sqrt(c.d / (G * (c.s - 1.0))) *
           std::pow(theta_of(c), 1.5);
}

double meyer_peter_mueller(const Column& c) {
    return 8.0 * std::sqrt((c.s - 1.0) * G * c.d * c.d * c.d) *
           std::pow(theta_of(c) - c.thetac, 1.5);
}

// Einstein (1950) and Brown with Rubey's factor: q_s = 40 F theta^3 sqrt((s - 1) g d^3), the
// volume per metre width and second; g enters through the grain scale alone.
double einstein_brown(const Column& c) {
    const double x = 36.0 * NU * NU / ((c.s - 1.0) * G * c.d * c.d * c.d);
    const double rubey = std::sqrt(2.0 / 3.0 + x) - std::sqrt(x);
    return 40.0 * rubey * std::pow(theta_of(c), 3) * std::sqrt((c.s - 1.0) * G * c.d * c.d * c.d);
}

// Ackers and White (1973): the flux concentration X (mass of grains per mass of water) from
// the mobility number.
double ackers_white_weight(const Column& c, double depth) {
    const double dgr = c.d * std::cbrt(G * (c.s - 1.0) / (NU * NU));
    double n = 0.0;
    double a = 0.17;
    double m = 1.5;
    double coef = 0.025;
    if (dgr <= 60.0) {
        const double l = std::log10(dgr);
        n = 1.0 - 0.56 * l;
        a = 0.23 / std::sqrt(dgr) + 0.14;
        m = 9.66 / dgr + 1.34;
        coef = std::pow(10.0, 2.86 * l - l * l - 3.53);
    }
    const double ustar = ustar_of(c);
    const double mobility =
        std::pow(ustar, n) / std::sqrt(G * c.d * (c.s - 1.0)) *
        std::pow(c.velocity / (std::sqrt(32.0) * std::log10(10.0 * depth / c.d)), 1.0 - n);
    const double transport = coef * std::pow(mobility / a - 1.0, m);
    return transport * c.s * c.d / depth * std::pow(c.velocity / ustar, n);
}

// Shen and Hung (1972): the concentration by weight, ppm, from U and w_s in feet per second.
double shen_hung_ppm(const Column& c) {
    const double y = std::pow(
        c.velocity * 3.28 * std::pow(slope_of(c), 0.57) / std::pow(3.28 * c.ws, 0.32), 0.00750189);
    return std::pow(10.0, -107404.45938164 + 324214.74734085 * y - 326309.58908739 * y * y +
                              109503.87232539 * y * y * y);
}

// Yang (1973): the concentration by weight, ppm, with the critical velocity of incipient motion
// (grain Reynolds numbers 1.2 to 70, and 2.05 w_s above).
double yang_ppm(const Column& c) {
    const double ustar = ustar_of(c);
    const double reynolds = c.d * ustar / NU;
    const double critical =
        reynolds < 70.0 ? c.ws * (2.5 / (std::log10(reynolds) - 0.06) + 0.66) : 2.05 * c.ws;
    const double grain = std::log10(c.ws * c.d / NU);
    const double shear = std::log10(ustar / c.ws);
    return std::pow(10.0, 5.435 - 0.286 * grain - 0.457 * shear +
                              (1.799 - 0.409 * grain - 0.314 * shear) *
                                  std::log10(slope_of(c) * (c.velocity - critical) / c.ws));
}

// The volume of grains (m2/s) that a concentration by weight carries in the water that flows
// through a column of the given depth.
double carried_by_weight(double byweight, const Column& c, double depth) {
    return byweight * c.velocity * depth / c.s;
}

} // namespace

TEST(SedCapacity, FormulasAgainstTheirClosedForms) {
    struct Case {
        const char* name;
        char letter;
        Column column;
        double tolerance; // relative: the rounding of the code's constants
    };
    Column gravel = sand();
    gravel.d = 0.004;
    gravel.ws = 0.2;
    gravel.tau = 20.0;
    const Case cases[] = {
        // 490.5 / 9.81 / 1000 is 0.05.
        {"EngelundHansen", 'E', sand(), 1e-9},
        // 0.02578 for 8 / (rho^1.5 g) x rho = 0.0257883.
        {"MeyerPeterMueller", 'M', sand(), 1e-3},
        {"MeyerPeterMuellerGravel", 'M', gravel, 1e-3},
        // 0.66667 for 2/3, 3.6e-11 for 36 nu^2.
        {"EinsteinBrown", 'I', sand(), 1e-4},
        // Exponents 0.33333 and -0.666666 for 1/3 and -2/3.
        {"AckersWhiteTransition", 'A', sand(), 1e-4},
        {"AckersWhiteCoarse", 'A', gravel, 1e-4},
        {"ShenHung", 'S', sand(), 1e-9},
        {"Yang", 'Y', sand(), 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        lay_column(c.column);
        sedformula = c.letter;
        sedcapacity();
        for (int i : {1, 3, xnumber + 1}) {
            const int j = 3;
            const double flux = carrying_flux(c.column, i, j);
            const double depth = cells_depth(i, j);
            double expected = 0.0;
            switch (c.letter) {
            case 'E':
                expected = engelund_hansen(c.column) / flux;
                break;
            case 'M':
                expected = meyer_peter_mueller(c.column) / flux;
                break;
            case 'I':
                expected = einstein_brown(c.column) / (c.column.velocity * 2.0 * halfdz[i][j][2]);
                break;
            case 'A':
                expected =
                    carried_by_weight(ackers_white_weight(c.column, depth), c.column, depth) / flux;
                break;
            case 'S':
                expected =
                    carried_by_weight(1e-6 * shen_hung_ppm(c.column), c.column, depth) / flux;
                break;
            case 'Y':
                expected = carried_by_weight(1e-6 * yang_ppm(c.column), c.column, depth) / flux;
                break;
            default:
                break;
            }
            ASSERT_GT(expected, 0.0);
            EXPECT_NEAR(conc[1][i][j][0] / expected, 1.0, c.tolerance) << i;
        }
    }
}

// The three formulas that give a concentration by weight, worked by hand at one flow: sand of
// 0.5 mm falling at 5 cm/s (s = 2.65) under 1 m of water at 0.8 m/s, bed shear 2 N/m2, so
// u* = 0.044721 m/s, Sf = 2 / 9810 = 2.03874e-4 and q = 0.8 m2/s.
//   Shen and Hung: Y = (2.624 ft/s x Sf^0.57 / (0.164 ft/s)^0.32)^0.00750189 = 0.975543,
//     log10 Ct = 1.664962, Ct = 46.234 ppm.
//   Yang: u* d / nu = 22.361, Ucr = 0.05 (2.5 / (1.34949 - 0.06) + 0.66) = 0.129938 m/s;
//     log10(w d / nu) = 1.397940, log10(u* / w) = -0.048455,
//     log10(Sf (U - Ucr) / w) = -2.563494, log10 Ct = 1.872301, Ct = 74.525 ppm.
//   Ackers and White: Dgr = 12.6480, n = 0.382868, A = 0.204672, m = 2.103759,
//     C = 0.0255464, Fgr = 0.411170, Ggr = 0.0260282, X = 104.048 ppm.
// The column must carry Ct q rho of grains per metre width, with the concentration the formula
// gives to its bed cell spread in the Rouse profile.
TEST(SedCapacity, ConcentrationsByWeightCarryTheirShareOfTheDischarge) {
    struct Case {
        char letter;
        double ppm; // worked above
    };
    const Case cases[] = {{'S', 46.234}, {'Y', 74.525}, {'A', 104.048}};
    Column c = sand();
    c.velocity = 0.8;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.letter);
        ProjectDir project;
        lay_column(c);
        ASSERT_NEAR(cells_depth(3, 3), 1.0, 1e-12);
        sedformula = item.letter;
        sedcapacity();
        const double carried = conc[1][3][3][0] * carrying_flux(c, 3, 3); // m2/s of grains
        const double discharge = c.velocity * 1.0;                        // m2/s of water
        // 1e-4: the worked numbers' five digits.
        EXPECT_NEAR(carried * c.s / discharge / 1e-6 / item.ppm, 1.0, 1e-4);
    }
}

// No formula gives more than F 55: every column above it is held there, and the log names the
// size, how many columns and the largest value.
TEST(SedCapacity, BedConcentrationHeldAtTheLimit) {
    for (char letter : {'A', 'E', 'I', 'M', 'S', 'Y'}) {
        SCOPED_TRACE(letter);
        ProjectDir project;
        lay_column(sand());
        sedformula = letter;
        maxbedconc = 1e10;
        sedcapacity();
        const double unbounded = conc[1][3][3][0];
        ASSERT_GT(unbounded, 0.0);
        maxbedconc = 0.5 * unbounded;
        sedcapacity();
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_LE(conc[1][i][j][0], maxbedconc) << i << " " << j;
            }
        }
        EXPECT_EQ(conc[1][3][3][0], maxbedconc);
        EXPECT_TRUE(log_holds("Bed concentration of size 1 above the limit of F 55 in "));
    }
}

// Below the critical shear nothing moves, except in Engelund and Hansen's total-load formula.
TEST(SedCapacity, NoTransportBelowTheCriticalShear) {
    Column weak = sand();
    weak.tau = 0.9 * weak.thetac * RHO * G * (weak.s - 1.0) * weak.d;
    for (char letter : {'A', 'E', 'I', 'M', 'S', 'Y'}) {
        SCOPED_TRACE(letter);
        ProjectDir project;
        lay_column(weak);
        sedformula = letter;
        conc[1][3][3][0] = 5.0;
        sedcapacity();
        if (letter == 'E') {
            EXPECT_NEAR(conc[1][3][3][0], engelund_hansen(weak) / carrying_flux(weak, 3, 3),
                        1e-9 * conc[1][3][3][0]);
        } else {
            EXPECT_EQ(conc[1][3][3][0], 0.0);
        }
    }
}

// F 182 = 1: the slope factor lowers the critical shear, so a sloping bed moves sooner.
TEST(SedCapacity, SlopeFactorLowersTheCriticalShear) {
    Column c = sand();
    const double flatcritical = c.thetac * RHO * G * (c.s - 1.0) * c.d;
    c.tau = 0.8 * flatcritical;
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        ProjectDir project;
        lay_column(c);
        sedformula = 'M';
        optionB = option;
        sedtest::each_column([](int i, int j) { bedslopefactor[i][j] = 0.5; });
        sedcapacity();
        const double excess = c.tau - 0.5 * flatcritical;
        const double expected = option == 1 ? 8.0 * std::pow(excess, 1.5) /
                                                  (std::pow(RHO, 1.5) * G * (c.s - 1.0)) /
                                                  carrying_flux(c, 3, 3)
                                            : 0.0;
        EXPECT_NEAR(conc[1][3][3][0], expected, 1e-3 * expected);
    }
}

// A column with no flux to carry the capacity (a still bed cell, and a roughness so large that
// the log law gives no speed above it) takes no concentration, rather than a division by 0.
TEST(SedCapacity, NoCarryingFluxGivesNothing) {
    Column c = sand();
    c.strickler = 1.0;
    for (char letter : {'E', 'M'}) {
        ProjectDir project;
        lay_column(c);
        sedtest::each_column([](int i, int j) { xvel[i][j][2] = 0.0; });
        sedformula = letter;
        conc[1][3][3][0] = 5.0;
        sedcapacity();
        EXPECT_EQ(conc[1][3][3][0], 0.0) << letter;
    }
}

// Yang's formula has no value while the flow is slower than the velocity of incipient motion:
// the sand stays.
TEST(SedCapacity, YangBelowTheCriticalVelocityGivesNothing) {
    Column c = sand();
    c.ws = 0.8; // critical velocity 2.08 m/s, above the 1 m/s of the flow
    ProjectDir project;
    lay_column(c);
    sedformula = 'Y';
    conc[1][3][3][0] = 5.0;
    sedcapacity();
    EXPECT_EQ(conc[1][3][3][0], 0.0);
}

// Yang's critical velocity is a curve fitted for grain Reynolds numbers 1.2 to 70; below, the
// grain lies deeper in the viscous sublayer and needs no less speed to move. A flow of 1 m/s
// over grains falling at 0.05 m/s stays below the 6.5 m/s of the curve's lower end (130.9 w_s),
// so no grain of a smaller Reynolds number moves either; grains falling at 5 mm/s (0.65 m/s)
// do, with a finite capacity.
TEST(SedCapacity, YangBelowTheFittedReynoldsRangeKeepsItsCriticalVelocity) {
    for (double reynolds : {0.3, 0.5, 1.0, 1.15, 1.19}) {
        for (double ws : {0.05, 0.005}) {
            SCOPED_TRACE(std::to_string(reynolds) + " " + std::to_string(ws));
            Column c = sand();
            c.ws = ws;
            c.d = reynolds * NU / ustar_of(c);
            ProjectDir project;
            lay_column(c);
            sedformula = 'Y';
            conc[1][3][3][0] = 5.0;
            sedcapacity();
            const double value = conc[1][3][3][0];
            EXPECT_TRUE(std::isfinite(value));
            if (ws == 0.05) {
                EXPECT_EQ(value, 0.0);
            } else {
                EXPECT_GT(value, 0.0);
            }
        }
    }
}

// A still bed cell under a moving column leaves Engelund's concentration huge: it is reported,
// and held at F 55.
TEST(SedCapacity, EngelundAboveTheLimitIsReported) {
    ProjectDir project;
    Column c = sand();
    c.strickler = 1.0; // no log-law speed above the bed cell
    lay_column(c);
    sedtest::each_column([](int i, int j) { xvel[i][j][2] = 1e-6; });
    sedformula = 'E';
    sedcapacity();
    EXPECT_EQ(conc[1][2][2][0], maxbedconc);
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Engelund conc(1,2,0,1) = "), std::string::npos) << log;
    EXPECT_NE(log.find("; engelund,konc,eqshear = "), std::string::npos);
    EXPECT_NE(log.find("; velocity,slope,partfroude = "), std::string::npos);
    EXPECT_NE(log.find("Bed concentration of size 1 above the limit of F 55 in "),
              std::string::npos);
}

TEST(SedCapacity, EinsteinWithoutBedFlowEndsTheRun) {
    EXPECT_EXIT(
        {
            ProjectDir project;
            Column c = sand();
            lay_column(c);
            sedtest::each_column([](int i, int j) { xvel[i][j][2] = 0.0; });
            sedformula = 'I';
            sedcapacity();
        },
        testing::ExitedWithCode(shell_status(ExitStatus::input)),
        "Einsteins formula not valid for this situation");
}

// Grains finer than Dgr = 1 lie outside Ackers and White's data: said once for the size, with
// the number of columns, which then take nothing (the coefficients extrapolated below Dgr = 1
// gave millions).
TEST(SedCapacity, AckersWhiteWarnsForVeryFineGrains) {
    ProjectDir project;
    Column c = sand();
    c.d = 0.00003;
    c.ws = 0.0008;
    c.thetac = 0.01;
    lay_column(c);
    sedformula = 'A';
    sedcapacity();
    const std::string log = read_file("boogie");
    std::size_t count = 0;
    const std::string warning = "Ackers/White formula not valid for this situation";
    for (std::size_t at = log.find(warning); at != std::string::npos;
         at = log.find(warning, at + 1)) {
        count++;
    }
    EXPECT_EQ(count, 1u) << log;
    // Dgr = d (g (s - 1) / nu^2)^(1/3) of 0.03 mm grains: 0.759.
    const double dgr = 0.00003 * std::cbrt(9.81 * 1.65 / 1e-12);
    char said[160];
    std::snprintf(said, sizeof said,
                  "Ackers/White formula not valid for this situation: size 1, Dgr = %.3g below "
                  "1, in %d columns, which take nothing\n",
                  dgr, (xnumber + 1) * (ynumber - 1));
    EXPECT_NE(log.find(said), std::string::npos) << log;
    sedtest::each_column([](int i, int j) {
        if (i >= 1 && i <= xnumber + 1 && j >= 2 && j <= ynumber) {
            EXPECT_EQ(conc[1][i][j][0], 0.0) << i << " " << j;
        }
    });
}

TEST(SedCapacity, LogThatCannotBeOpenedEndsTheRun) {
    ProjectDir project;
    lay_column(sand());
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    sedformula = 'M';
    conc[1][3][3][0] = 5.0;
    EXPECT_EXIT(sedcapacity(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}
