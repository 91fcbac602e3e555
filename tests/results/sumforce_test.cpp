// Force summary: the pressure, momentum, shear and sediment balances of a channel in uniform
// flow over hydrostatic pressure, checked against hand computations; the column lines of
// K 2; the roughness layer of F 189; a file that cannot be created.
//
// The channels are 10 m long, 2 m wide and 1 m deep (4 columns across, 5 along, each 2 m by
// 0.5 m). In uniform flow u = 0.5 m/s with k = 0.01 m2/s2 and rho sqrt(c_mu) = 300:
// - pressure on a cross-section of area A: rho g (depth of its centroid) A = 9810 * 0.5 * A N;
// - momentum flux rho u^2 A = 250 A N, equal at both ends;
// - wall-law shear 300 * 0.01 = 3 N/m2 on the wall and the bed between the two sections (the
//   face after the first column and the outlet): 8 m2 of a side line, 16 m2 of bed;
// - sediment discharge c s rho u h = 0.001 * 2.65 * 1000 * 0.5 * 1 = 1.325 kg/(s m).
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "outputtext.h"
#include "results/results.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

constexpr double RHO_G = WATER_DENSITY * GRAVITY; // N/m3
constexpr double PRINTED = 2.0e-6;                // "%lf" keeps six decimals

// Height of the centre of cell k above the bed of column (i, j), m.
double centre_height(int i, int j, int k) {
    double below = 0.0;
    for (int m = 2; m < k; m++) {
        below += 2.0 * halfdz[i][j][m];
    }
    return below + halfdz[i][j][k];
}

// Uniform flow along x over hydrostatic pressure, with face fluxes rho u A and sediment of
// size 1 at a volume fraction of 0.001, and the bed shear stress that the k-epsilon flow
// leaves for it, rho sqrt(c_mu) k.
void uniform_flow(double u, double kin) {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 1; k <= znumber + 1; k++) {
                xvel[i][j][k] = u;
                kinen[i][j][k] = kin;
                conc[1][i][j][k] = 0.001;
            }
            bedshear[i][j] = rhosqrtcmu * kin;
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                flow1[i][j][k] = WATER_DENSITY * u * areai[i][j][k];
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double depth = 0.0;
            for (int k = 2; k <= znumber; k++) {
                depth += 2.0 * halfdz[i][j][k];
            }
            for (int k = 2; k <= znumber; k++) {
                pressure[i][j][k] = RHO_G * (depth - centre_height(i, j, k));
            }
        }
    }
}

Lines write_sumforce() {
    resultformat = 20;
    writeres();
    return lines_of(read_file("sumforce"));
}

std::vector<double> numbers_of(const Lines& lines, const std::string& start) {
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0) {
            return numbers_in(line.substr(start.size()));
        }
    }
    ADD_FAILURE() << "no line starts with " << start;
    return {};
}

void expect_numbers(const std::vector<double>& found, const std::vector<double>& expected,
                    double tolerance) {
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); n++) {
        EXPECT_NEAR(found[n], expected[n], tolerance) << "number " << n;
    }
}
} // namespace

// Hydrostatic pressure on the end cross-sections and the bed: rho g times the depth of the
// centroid times the area, also on uneven layers (the cell-centre pressure times the face
// area is exact for a pressure linear in depth) and on oblique cross-sections. On the sloping
// bed (slope 0.01) the bed faces project 0.01 of their plan area on x, and the pressure
// extrapolated to the bed is rho g h; the bed cell's own pressure is taken at its centre.
TEST(Sumforce, HydrostaticChannelInUniformFlow) {
    const double skewlength = 2.0 * std::sqrt(1.0 + 0.5 * 0.5); // oblique cross-section, m
    // Half height of the bed cell on the layers growing by 1.5: 0.5 / (1 + 1.5 + 2.25 + 3.375).
    const double bedhalf = 0.5 / 8.125;
    const struct {
        const char* name;
        Channel channel;
        double crossarea;   // m2
        double dunearea;    // x projection of the bed faces, m2
        double bedcellhalf; // m
    } cases[] = {
        {"straight", straight_channel(), 2.0, 0.0, 0.125},
        {"straight, uneven layers",
         [] {
             Channel c = straight_channel();
             c.unevenlayers = true;
             return c;
         }(),
         2.0, 0.0, bedhalf},
        {"oblique and sloping", skewed_channel(), skewlength, 0.01 * 16.0, bedhalf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ASSERT_TRUE(build_channel(c.channel));
        uniform_flow(0.5, 0.01);
        set_statustext("before");
        const Lines lines = write_sumforce();
        EXPECT_EQ(get_statustext(), "have written 'sumforce' file  ");
        ASSERT_EQ(lines.size(), 11u + 5u);
        expect_numbers(numbers_of(lines, "Area of the bed:"), {16.0}, PRINTED);
        expect_numbers(numbers_of(lines, "Area of the upstream cross-section:"), {c.crossarea},
                       PRINTED);
        EXPECT_EQ(lines[2], "Forces in Newton, assuming orthogonal grid and flow in x-direction");
        const double hydrostatic = RHO_G * 0.5 * c.crossarea;
        expect_numbers(numbers_of(lines, "Pressure:"), {hydrostatic, hydrostatic}, 1e-5);
        const double momentum = WATER_DENSITY * 0.25 * c.crossarea;
        expect_numbers(numbers_of(lines, "Momentum:"), {momentum, momentum, 0.0}, 1e-5);
        expect_numbers(numbers_of(lines, "Side wall shear force, wall j=2:"), {24.0}, 1e-5);
        expect_numbers(numbers_of(lines, "Bedshear-force:"),
                       {48.0, RHO_G * (1.0 - c.bedcellhalf) * c.dunearea, RHO_G * 1.0 * c.dunearea},
                       1e-4);
        expect_numbers(numbers_of(lines, "Average stresses (Pa): bed shear, pressure force, total"),
                       {3.0, RHO_G * (1.0 - c.bedcellhalf) * c.dunearea / 16.0, 0.0}, 1e-5);
        expect_numbers(numbers_of(lines, "Maximum bed shear stress at any one bed cell:"), {3.0},
                       PRINTED);
        // On the oblique sloping grid the cell width along j also climbs the bed slope
        // (0.0025 m over 0.56 m), which the discharge per metre divides by: 1e-5 relative.
        expect_numbers(numbers_of(lines, "Sediment discharge (kg/s/m), Average:"), {1.325, 1.325},
                       1e-4);
        EXPECT_EQ(lines[10],
                  "Longitudinal profile at cell j=3, X-value, Bedlevel, Waterlevel, "
                  "Shearforce (Pa), Pressureforce (Pa), Velocity (m/s), LamThick (m), Qs");
        // Rows along the middle line j = 3, at the column centres x = 2 i - 3 (+ 0.5 across
        // the oblique grid at y = 1): bed, surface, shear, x pressure, velocity, viscous
        // sublayer 2.1179e-5 / sqrt(k) and the sediment discharge of the column.
        for (int i = 2; i <= xnumber; i++) {
            const double x = 0.5 * (xc[i][3] + xc[i - 1][3]);
            const double bed = -c.channel.bedslope * x;
            const double normalx =
                c.channel.bedslope / std::sqrt(1.0 + c.channel.bedslope * c.channel.bedslope);
            expect_numbers(numbers_in(lines[9 + i]),
                           {x, bed, bed + 1.0, 3.0, RHO_G * (1.0 - c.bedcellhalf) * normalx, 0.5,
                            2.1179e-4, 1.325},
                           1e-4);
        }
    }
}

// Uniform flow driven by a pressure falling along x: the water between the two sections is in
// equilibrium, so what pressure and momentum bring through them (Sum) is what the bed and the two
// banks take, and the mean total stress over the bed of that reach is the bed shear and the
// banks' share together. The fall G = 6 N/m3 balances 3 N/m2 on the 2 m of bed and the two 1 m
// banks of a 2 m2 section: Sum = G * 8 m * 2 m2 = 96 N = 48 N of bed + 2 * 24 N of banks.
TEST(Sumforce, BalanceClosesOverTheReachBetweenTheSections) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    uniform_flow(0.5, 0.01);
    const double fall = 6.0; // N/m3
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double x = 0.5 * (xc[i][j] + xc[i - 1][j]);
            for (int k = 2; k <= znumber; k++) {
                pressure[i][j][k] += fall * (10.0 - x);
            }
        }
    }
    const Lines lines = write_sumforce();
    const std::vector<double> momentum = numbers_of(lines, "Momentum:");
    const std::vector<double> side = numbers_of(lines, "Side wall shear force, wall j=2:");
    const std::vector<double> bed = numbers_of(lines, "Bedshear-force:");
    const std::vector<double> area = numbers_of(lines, "Area of the bed:");
    ASSERT_EQ(momentum.size(), 3u);
    ASSERT_EQ(side.size(), 1u);
    ASSERT_EQ(bed.size(), 3u);
    ASSERT_EQ(area.size(), 1u);
    EXPECT_NEAR(momentum[2], fall * 8.0 * 2.0, 1e-4);
    EXPECT_NEAR(momentum[2], bed[0] + 2.0 * side[0], 1e-4);
    expect_numbers(numbers_of(lines, "Average stresses (Pa): bed shear, pressure force, total"),
                   {bed[0] / area[0], 0.0, (bed[0] + 2.0 * side[0]) / area[0]}, 1e-5);
}

// K 2 chooses the columns: the whole width (0, 1, and 3 to 5 alike) or the bank line
// j = ynumber alone (2); the side-wall line only for 0 and 2.
TEST(Sumforce, ColumnLinesOfTheBankSetUp) {
    const struct {
        int k2;
        bool sidewall;
        double bedarea;
        double crossarea;
        int profileline;
    } cases[] = {
        {0, true, 16.0, 2.0, 3},  {1, false, 16.0, 2.0, 3}, {2, true, 4.0, 0.5, 5},
        {3, false, 16.0, 2.0, 3}, {5, false, 16.0, 2.0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("K 2 = " + std::to_string(c.k2));
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        uniform_flow(0.5, 0.01);
        K2first = c.k2;
        const Lines lines = write_sumforce();
        ASSERT_EQ(lines.size(), (c.sidewall ? 11u : 10u) + 5u);
        EXPECT_EQ(lines[5].rfind("Side wall shear force", 0) == 0, c.sidewall);
        expect_numbers(numbers_of(lines, "Area of the bed:"), {c.bedarea}, PRINTED);
        expect_numbers(numbers_of(lines, "Area of the upstream cross-section:"), {c.crossarea},
                       PRINTED);
        expect_numbers(numbers_of(lines, "Pressure:"),
                       {RHO_G * 0.5 * c.crossarea, RHO_G * 0.5 * c.crossarea}, 1e-5);
        expect_numbers(numbers_of(lines, "Bedshear-force:"), {3.0 * c.bedarea, 0.0, 0.0}, 1e-5);
        // Discharge per metre of the summed width, whatever its number of columns.
        expect_numbers(numbers_of(lines, "Sediment discharge (kg/s/m), Average:"), {1.325, 1.325},
                       1e-5);
        EXPECT_EQ(numbers_of(lines, "Longitudinal profile at cell j=")[0], c.profileline);
    }
}

// The roughness layer of F 189 on four layers of 0.25 m (cell centres 0.125, 0.375, 0.625 and
// 0.875 m above the bed), u = 0.5 m/s (1/2 rho u|u| = 125 N/m2), k growing upwards by 0.01 per
// cell (shear 3, 6, 9, 12 N/m2), columns of 1 m2. Element drag of a layer cell:
// 2 * 125 * (1 - z/ks) (1 - F) h A / ks (options 11, 13) or 2 * 125 (1 - z/(F ks)) h A / (F ks)
// (option 12), the bed cell counted only by option 13; the 16 columns between the sections.
TEST(Sumforce, RoughnessLayerDragAndShear) {
    const struct {
        int option;
        double F, ks;
        double dragcolumn; // N per column
        double topshear;   // N/m2, of the first cell above the layer
        double layershear; // N/m2, 300 * mean k of the layer cells
    } cases[] = {
        {11, 0.5, 0.5, 7.8125, 9.0, 4.5},               // cells 2, 3; drag of cell 3
        {13, 0.5, 0.5, 7.8125 + 23.4375, 9.0, 4.5},     // the bed cell's drag too
        {12, 0.5, 0.5, 0.0, 6.0, 3.0},                  // layer up to 0.25 m: the bed cell only
        {12, 2.0, 0.5, 19.53125 + 11.71875, 12.0, 6.0}, // up to 1 m: cells 2 to 4, top cell 5
        {11, 0.5, 0.1, 0.0, 3.0, 0.0},                  // centre of the bed cell above ks: empty
        {5, 0.5, 0.5, 0.0, 9.0, 4.5},                   // no drag of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("F 189 = " + std::to_string(c.option) + " " + std::to_string(c.F) +
                     ", ks = " + std::to_string(c.ks));
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        uniform_flow(0.5, 0.01);
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                roughness[i][j] = c.ks;
                for (int k = 2; k <= znumber; k++) {
                    kinen[i][j][k] = 0.01 * (k - 1);
                }
            }
        }
        F189option = c.option;
        F189value = c.F;
        const Lines lines = write_sumforce();
        ASSERT_EQ(lines.size(), 13u + 5u);
        expect_numbers(numbers_of(lines, "Scotti-bedshear forces: Max. kinen:"),
                       {16.0 * c.topshear, 16.0 * c.dragcolumn}, 1e-5);
        EXPECT_EQ(lines[11], "Longitudinal profile at cell j=3:");
        EXPECT_EQ(lines[12], "X-value, Bedlevel, Waterlevel, Shearforce (Pa), Shearforce-MaxK "
                             "(Pa), Shearforce-AvgK (Pa), Shearforce-Drag (Pa), Pressureforce "
                             "(N), Velocity (m/s), LamThick (m), Qs (kg/s/m)");
        for (int row = 13; row < 18; row++) {
            expect_numbers(numbers_in(lines[row]),
                           {2.0 * (row - 12) - 1.0, 0.0, 1.0, 3.0, c.topshear, c.layershear,
                            c.dragcolumn, 0.0, 0.5, 2.1179e-4, 1.325},
                           1e-4);
        }
    }
}

// sumforce that cannot be created ends the process with -3 and its message.
TEST(Sumforce, FileThatCannotBeCreatedEndsTheProcess) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    std::filesystem::create_directories("sumforce/taken");
    resultformat = 20;
    EXPECT_EXIT(writeres(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'sumforce' ");
}
