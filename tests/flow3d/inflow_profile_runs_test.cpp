// Measured inflow profiles (innflow) on the example channel (20 m, 3 m wide, 1 m deep, five
// levels at 0, 10, 30, 55, 80 and 100 % of the depth): the profile gives the shape of the
// inflow, the control file its discharge, W 1 without G 7 records and the G 7 inflow record of
// the upstream end with them. Every cross-section then carries that discharge, 3D and
// depth-averaged, and the inflow keeps the shape of the file.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double RHO = 1000.0; // kg/m3: the face fluxes of `result` are mass fluxes
const double PERCENT[] = {0.0, 10.0, 30.0, 55.0, 80.0, 100.0};

// A rough log profile u(z) = 0.05 ln(30 z / ks) with ks = 0.075 m (Manning-Strickler 40) at
// the cell centres, its depth mean about 0.5 m/s (D records, with k and epsilon), or a
// uniform 0.8 m/s (E records), for every cell j = 2..7, k = 2..6 of the upstream end.
double profile_speed(char letter, int k) {
    if (letter == 'E') {
        return 0.8;
    }
    const double centre = (PERCENT[k - 2] + PERCENT[k - 1]) / 200.0; // m above the bed
    return 0.05 * std::log(30.0 * centre / 0.075);
}

std::string innflow(char letter) {
    std::string text;
    for (int j = 2; j <= 7; j++) {
        for (int k = 2; k <= 6; k++) {
            char line[96];
            if (letter == 'D') {
                std::snprintf(line, sizeof line, "D %d %d %.6f 0 0 0.005 0.0005\n", j, k,
                              profile_speed(letter, k));
            } else {
                std::snprintf(line, sizeof line, "E %d %d %.6f 0 0\n", j, k,
                              profile_speed(letter, k));
            }
            text += line;
        }
    }
    return text;
}

struct Profile {
    const char* name;
    const char* example;
    const char* changes;
    char letter;
    double discharge; // m3/s the run must carry
};

void PrintTo(const Profile& p, std::ostream* out) {
    *out << p.name;
}

class InflowProfile : public testing::TestWithParam<Profile> {};

TEST_P(InflowProfile, CarriesTheDischargeOfTheControlFile) {
    const Profile& p = GetParam();
    ProjectDir project;
    copy_example(p.example, p.changes);
    write_file("innflow", innflow(p.letter));
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const ResultFile result = read_result_file();
    ASSERT_EQ(result.xnumber, 21);
    const bool twodim = std::string(p.example) == "channel2d";
    // Water is neither made nor lost: every cross-section carries the discharge given, within
    // 0.2 %, a tenth of a good gauging. The profile alone would carry 0.8 % less (D) or 57 %
    // more (E).
    const double inflow = RHO * p.discharge;
    for (int i = 1; i < result.xnumber; i++) {
        double flux = 0.0;
        for (int j = 2; j <= result.ynumber; j++) {
            for (int k = twodim ? 0 : 2; k <= (twodim ? 0 : result.znumber); k++) {
                flux += result.at(i, j, k, RES_F1);
            }
        }
        EXPECT_NEAR(flux, inflow, 0.002 * inflow) << "cross-section " << i;
    }
    // The inflow keeps the shape of the file: one factor scales every cell of the upstream
    // end, so the velocities of the ghost cells stand to each other as the profile's (to the
    // digits of the files).
    if (twodim) {
        return;
    }
    const double factor = result.at(1, 4, 4, RES_U) / profile_speed(p.letter, 4);
    for (int j = 2; j <= result.ynumber; j++) {
        for (int k = 2; k <= result.znumber; k++) {
            EXPECT_NEAR(result.at(1, j, k, RES_U), factor * profile_speed(p.letter, k),
                        1e-4 * factor)
                << "ghost cell (1, " << j << ", " << k << ")";
        }
    }
}

const char* const NO_G7 = "-G 7";

const Profile PROFILES[] = {
    {"LogProfileToW1", "channel", NO_G7, 'D', 1.5},
    {"UniformProfileToW1", "channel", NO_G7, 'E', 1.5},
    {"LogProfileToLargerW1", "channel", "-G 7\nW 1 40.0 2.0 1.0", 'D', 2.0},
    {"LogProfileToG7Record", "channel", "", 'D', 1.5},
    {"UniformProfileToG7Record", "channel",
     "-G 7\n+G 7 0 1 2 7 2 6 0 0 1.8 0.0 0.0 0.0\n+G 7 1 -1 2 7 2 6 0 0 1.8 0.0 0.0 0.0\n"
     "W 1 40.0 1.8 1.0",
     'E', 1.8},
    {"LogProfileToW1DepthAveraged", "channel2d", NO_G7, 'D', 1.5},
    {"LogProfileToG7RecordDepthAveraged", "channel2d", "", 'D', 1.5},
};

INSTANTIATE_TEST_SUITE_P(Files, InflowProfile, testing::ValuesIn(PROFILES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
