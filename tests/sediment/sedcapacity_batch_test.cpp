// The transport formulas of F 10 as a user runs them: noruk-batch on the example channel
// (1.5 m3/s, 3 m wide, 1 m deep, 0.5 m/s, Manning-Strickler 40) with a sand bed, the
// quasi-steady bed change after the flow (F 2 WISBM). What the water carries out at the end
// must be a load water can carry, of the size the published formula gives for that flow.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

// The bed concentration that step I logs for column (2, 2), and the sediment that leaves
// through the outlet (kg/s) in the last balance of the quasi-steady method.
struct Carried {
    double bedconc = NAN;
    double outflow = NAN;
};

Carried carried_of(const std::string& log) {
    Carried c;
    const std::size_t bed = log.rfind("conc(1,2,2,2)=");
    if (bed != std::string::npos) {
        std::sscanf(log.c_str() + bed, "conc(1,2,2,2)=%le", &c.bedconc);
    }
    const std::size_t trap = log.rfind(" l=1: Trapped: ");
    if (trap != std::string::npos) {
        double trapped = 0.0;
        double in = 0.0;
        std::sscanf(log.c_str() + trap, " l=1: Trapped: %le, Fluxes (I1,I2,J1,J2,K2): %le, %le",
                    &trapped, &in, &c.outflow);
    }
    return c;
}

constexpr double WATER = 1500.0; // kg/s of water through the channel

struct FormulaCase {
    const char* name;
    char letter;
    const char* grain;   // the S data set
    double ppm;          // the published formula at the example's uniform flow, worked below
    const char* extra;   // further control lines
    double limit;        // F 55
    const char* logline; // a line the log must hold ("" none)
};

void PrintTo(const FormulaCase& item, std::ostream* out) {
    *out << item.name;
}

// The uniform flow of the example: U = 0.5 m/s, H = 1 m, wide-channel shear from Manning-
// Strickler, tau = rho g U^2 / (M^2 H^(1/3)) = 1.53281 N/m2, u* = 0.039151 m/s,
// Sf = 1.5625e-4. Sand of 0.1 mm falling at 5 mm/s (s = 2.65):
//   Shen and Hung: Y = (1.64 ft/s Sf^0.57 / (0.0164 ft/s)^0.32)^0.00750189 = 0.976386,
//     log10 Ct = 1.82614, Ct = 67.01 ppm.
//   Yang: u* d / nu = 3.9151, Ucr = 0.005 (2.5 / (0.59274 - 0.06) + 0.66) = 0.026763 m/s;
//     log10(w d / nu) = -0.30103, log10(u* / w) = 0.89377,
//     log10(Sf (U - Ucr) / w) = -1.83007, log10 Ct = 2.10862, Ct = 128.42 ppm.
//   Ackers and White: Dgr = 2.52959, n = 0.774291, A = 0.284611, m = 5.15879,
//     C = 0.00288586, Fgr = 0.813255, Ggr = 0.0703929, X = 134.07 ppm.
// The run's flow is the computed three-dimensional one, its bed shear the wall law's and its
// suspended load solved, not laid as a Rouse profile: the load it carries out lies within a
// factor of two of the hand value (0.65 to 0.8 of it for these three).
class TransportFormulaBatch : public testing::TestWithParam<FormulaCase> {};

TEST_P(TransportFormulaBatch, CarriesWhatThePublishedFormulaGives) {
    const FormulaCase& item = GetParam();
    ProjectDir project;
    copy_example("channel", std::string("F 2  WISBM\nB 0 0 0 0 0\n") + item.grain + "\nF 10 " +
                                item.letter + "\n" + item.extra);
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string log = read_file("boogie");
    const Carried c = carried_of(log);
    ASSERT_TRUE(std::isfinite(c.bedconc) && std::isfinite(c.outflow)) << log;
    // A bed concentration is a volume fraction, held at F 55.
    EXPECT_LE(c.bedconc, item.limit);
    // The water carries less grain volume than F 55 times its own: with Yang's formula on
    // 0.5 mm sand the outlet let out ten times the water's mass in sediment.
    EXPECT_LT(c.outflow / 2650.0, 0.3 * WATER / 1000.0) << c.outflow;
    if (item.ppm > 0.0) {
        const double hand = item.ppm * 1e-6 * WATER; // kg/s
        EXPECT_GT(c.outflow, 0.5 * hand) << hand;
        EXPECT_LT(c.outflow, 2.0 * hand) << hand;
    }
    if (*item.logline != '\0') {
        EXPECT_NE(log.find(item.logline), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Letters, TransportFormulaBatch,
    testing::Values(
        FormulaCase{"ShenHung", 'S', "S 1 0.0001 0.005", 67.01, "", 0.3, ""},
        FormulaCase{"Yang", 'Y', "S 1 0.0001 0.005", 128.42, "", 0.3, ""},
        // 0.5 mm sand travels within the bed cell, whose flux the hand value does not see: only
        // the bounds (a concentration by weight taken as kg/m/s let out 14 623 kg/s here).
        FormulaCase{"YangMediumSand", 'Y', "S 1 0.0005 0.05", 0.0, "", 0.3, ""},
        FormulaCase{"AckersWhite", 'A', "S 1 0.0001 0.005", 134.07, "", 0.3, ""},
        // Silt of 20 um (Dgr = 0.51) lies below the data of Ackers and White: the log says
        // the formula is not valid, and the bed gives nothing rather than the coefficients'
        // extrapolation (a bed concentration of 8e6).
        FormulaCase{"AckersWhiteSilt", 'A', "S 1 0.00002 0.0003", 0.0, "", 0.3,
                    "Ackers/White formula not valid for this situation: size 1, Dgr = "},
        // F 55 bounds Engelund and Hansen's formula as the others: held, and said.
        FormulaCase{"EngelundHeldAtTheLimit", 'E', "S 1 0.0005 0.05", 0.0, "F 55 0.0001\n", 0.0001,
                    "Bed concentration of size 1 above the limit of F 55 in "}),
    [](const testing::TestParamInfo<FormulaCase>& info) { return std::string(info.param.name); });

} // namespace
