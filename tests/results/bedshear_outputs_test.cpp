// The bed shear stress in the outputs. The flow leaves one field of it, bedshear, which the
// sediment formulas read (sedcapacity, bedconc, the bed-load passes); every output that names
// a bed shear must show that field, for every turbulence model: the G 24 letter m of the
// exchange files, the shear the results reader derives from a `result`, the force summary of
// F 48 20 and the mean of F 212 2.
//
// The one-equation model 14 keeps an eddy viscosity (m2/s) in the k column, so a shear taken as
// rho sqrt(c_mu) k of it shows a sixth of the shear that acts; the batch cases below run it on
// the bundled channel and hold the median bed shear of its files against Manning-Strickler's.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "results/results.h"
#include "support/channelflow.h"
#include "support/project.h"
#include "support/resultfile.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "%lf" prints six decimals.
constexpr double PRINTED = 2.0e-6;
// The results file keeps nine significant digits of k and of the velocities; the shear
// derived from them agrees with the field to about 1e-8 of itself.
constexpr double RESULT_DIGITS = 1.0e-7;

// The number that follows `label` on the last line of `text` that holds it; NaN when none.
std::vector<double> numbers_after(const std::string& text, const std::string& label, int count) {
    std::vector<double> numbers;
    const std::size_t at = text.rfind(label);
    if (at == std::string::npos) {
        return numbers;
    }
    std::istringstream rest(text.substr(at + label.size()));
    for (int n = 0; n < count; n++) {
        double value = std::nan("");
        std::string word;
        while (rest >> word) {
            if (std::sscanf(word.c_str(), "%lf", &value) == 1) {
                break;
            }
        }
        numbers.push_back(value);
    }
    return numbers;
}

// A small channel with walls at both banks, run for a few outer iterations with the model.
bool run_small_channel(int model, int mode = 0) {
    ChannelFlow flow;
    flow.channel.xnumber = 6;
    flow.channel.ynumber = 4;
    flow.channel.znumber = 5;
    flow.channel.length = 6.0;
    flow.channel.width = 1.5;
    flow.banks = 0;
    flow.maxiter = 4;
    flow.parameters = [model, mode] {
        TurbulenceModel = model;
        walltype = mode;
        ksbed = 0.02;
        F16value = 0.02;
    };
    if (!set_up_channel_flow(flow)) {
        return false;
    }
    WaterBusy = 1;
    WaterSolve();
    return true;
}

class BedShearOutputs : public ::testing::TestWithParam<int> {};

TEST_P(BedShearOutputs, EveryOutputShowsTheFieldTheSedimentStepsRead) {
    const int model = GetParam();
    ProjectDir project;
    ASSERT_TRUE(run_small_channel(model));

    // The field is the wall law's shear of the flow as it stands, positive under moving water.
    double sum = 0.0;
    double bankline = 0.0;
    double largest = 0.0;
    double alongx = 0.0;
    double area = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double tau = bedshear[i][j];
            ASSERT_TRUE(std::isfinite(tau)) << i << " " << j;
            EXPECT_GT(tau, 0.0) << "column " << i << " " << j;
            EXPECT_DOUBLE_EQ(tau, bed_shear(i, j)) << "column " << i << " " << j;
            sum += tau;
            bankline += j == 2 ? tau : 0.0;
            largest = std::max(largest, tau);
            const double u = xvel[i][j][2];
            const double v = yvel[i][j][2];
            const double w = zvel[i][j][2];
            // The force summary's bed: the reach after the first column, between its sections.
            if (i >= 3) {
                alongx += tau * u / std::sqrt(u * u + 1e-20 + v * v + w * w) * planarea[i][j];
                area += planarea[i][j];
            }
        }
    }

    // G 24 letter m at the nodes of every column, whatever their level.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k : {2, znumber}) {
                EXPECT_DOUBLE_EQ(outputvalue('m', 0, i, j, k), bedshear[i][j])
                    << "node " << i << " " << j << " " << k;
            }
        }
    }

    // F 212 2: the mean over the bed, and over the columns along the bank j = 2.
    writeres_meanvalues();
    const std::vector<double> means =
        numbers_after(read_file("boogie"), "Averege bed shear stress:", 2);
    ASSERT_EQ(means.size(), 2u);
    EXPECT_NEAR(means[0], sum / ((xnumber - 1) * (ynumber - 1)), PRINTED);
    EXPECT_NEAR(means[1], bankline / (xnumber - 1), PRINTED);

    // F 48 20: the bed-shear force along x per bed area, and the largest bed shear.
    K2first = 0;
    writeres_sumforce();
    const std::string summary = read_file("sumforce");
    const std::vector<double> stresses =
        numbers_after(summary, "Average stresses (Pa): bed shear, pressure force, total", 1);
    ASSERT_EQ(stresses.size(), 1u);
    EXPECT_NEAR(stresses[0], alongx / area, PRINTED);
    const std::vector<double> top =
        numbers_after(summary, "Maximum bed shear stress at any one bed cell:", 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_NEAR(top[0], largest, PRINTED);

    // The results reader derives the same shear from the file the flow wrote.
    std::vector<double> kept;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            kept.push_back(bedshear[i][j]);
            bedshear[i][j] = std::nan("");
        }
    }
    writeres_result("result");
    readres();
    std::size_t n = 0;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++, n++) {
            EXPECT_NEAR(bedshear[i][j], kept[n], RESULT_DIGITS * std::fabs(kept[n]) + 1e-12)
                << "column " << i << " " << j;
        }
    }
}

// Every value of F 24: the models that carry k (0, 1, 8, 9, 15 to 20), the one-equation model
// 14 and those without k (2 to 7, 10 to 13).
INSTANTIATE_TEST_SUITE_P(EveryTurbulenceModel, BedShearOutputs, ::testing::Range(0, 21),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Model" + std::to_string(info.param);
                         });

// ---- Frictionless walls ----

// Between frictionless walls (F 15 12 to 20) the three-dimensional flow gets no wall term: the
// bed takes no shear from it, whatever turbulence the bed cells carry (the inflow's, decaying
// along the reach). Every output of the bed shear shows 0, the field the sediment steps read
// included, for the models that would read it from k, from the log law of the bed velocity or
// from a held k; the depth-averaged flow, which rubs its bed whatever F 15 holds, keeps the
// shear of its k.
struct FrictionlessCase {
    int model, mode;
};

class FrictionlessBedShear : public ::testing::TestWithParam<FrictionlessCase> {};

TEST_P(FrictionlessBedShear, NoOutputShowsAShear) {
    const FrictionlessCase c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(run_small_channel(c.model, c.mode));
    double bedk = 0.0;
    double bedspeed = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(bedshear[i][j], 0.0) << "column " << i << " " << j;
            EXPECT_EQ(bed_shear(i, j), 0.0) << "column " << i << " " << j;
            EXPECT_EQ(outputvalue('m', 0, i, j, 2), 0.0) << "node " << i << " " << j;
            bedk = std::max(bedk, kinen[i][j][2]);
            bedspeed = std::max(bedspeed, std::fabs(xvel[i][j][2]));
        }
    }
    // What a wall law would have read: k (or the eddy viscosity) of the bed cells, and the
    // flow along the bed.
    EXPECT_GT(bedk, 0.0);
    EXPECT_GT(bedspeed, 0.1);

    writeres_meanvalues();
    const std::vector<double> means =
        numbers_after(read_file("boogie"), "Averege bed shear stress:", 2);
    ASSERT_EQ(means.size(), 2u);
    EXPECT_EQ(means[0], 0.0);
    EXPECT_EQ(means[1], 0.0);
    K2first = 0;
    writeres_sumforce();
    const std::string summary = read_file("sumforce");
    const std::vector<double> stresses =
        numbers_after(summary, "Average stresses (Pa): bed shear, pressure force, total", 1);
    ASSERT_EQ(stresses.size(), 1u);
    EXPECT_EQ(stresses[0], 0.0);
    const std::vector<double> top =
        numbers_after(summary, "Maximum bed shear stress at any one bed cell:", 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0], 0.0);
    // Nor does the bank: the wall law's shear along it is 0 too.
    const std::vector<double> side = numbers_after(summary, "Side wall shear force, wall j=2:", 1);
    ASSERT_EQ(side.size(), 1u);
    EXPECT_EQ(side[0], 0.0);

    writeres_result("result");
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bedshear[i][j] = std::nan("");
        }
    }
    readres();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(bedshear[i][j], 0.0) << "column " << i << " " << j;
        }
    }

    // The depth-averaged flow's shear: k of the bed cell in local equilibrium.
    if (kinen_wall_model()) {
        depthaveragedflow = 1;
        EXPECT_DOUBLE_EQ(bed_shear(3, 3), rhosqrtcmu * kinen[3][3][2]);
        EXPECT_GT(bed_shear(3, 3), 0.0);
    }
}

// k-epsilon and its renormalisation-group form (k), the log-law model 3 and the one-equation
// model 14 (the bed velocity), the k-omega model 15 (k), and model 2 (a held k); the lowest and
// the highest frictionless mode.
INSTANTIATE_TEST_SUITE_P(Models, FrictionlessBedShear,
                         ::testing::Values(FrictionlessCase{0, 12}, FrictionlessCase{1, 20},
                                           FrictionlessCase{3, 12}, FrictionlessCase{14, 12},
                                           FrictionlessCase{15, 20}, FrictionlessCase{2, 12}),
                         [](const ::testing::TestParamInfo<FrictionlessCase>& info) {
                             return "Model" + std::to_string(info.param.model) + "Mode" +
                                    std::to_string(info.param.mode);
                         });

// ---- The bundled channel with the one-equation model: its files against Manning ----
//
// examples/channel: 1.5 m3/s in a rectangular channel 3 m wide, 1 m deep below the outlet level,
// walls at both banks, Manning-Strickler M = 40. The mean shear on the wetted perimeter of
// uniform flow is rho u*^2 = rho g U^2 / (M^2 R^(1/3)) with U = Q / (b h) and R = b h / (b + 2h).
// The bed carries a share of the perimeter's friction that the banks' own shear and the
// secondary flow change by some ten per cent (k-epsilon gives a median 17 % below it on this
// channel, the k-omega model 10 %), and the wall law's roughness ks = (26 / M)^6 matches
// Strickler's law only to about as much: a median within 30 % of Manning's is a bed shear, a
// shear taken from the model's eddy viscosity as if it were k is 85 % below.
struct ManningCase {
    const char* name;
    const char* changes; // besides F 24
    const char* file;    // the file the bed shear is read from
};

constexpr double WIDTH = 3.0;      // m, koordina's cross-sections
constexpr double OUTLET = 1.0;     // m, W 1 water level
constexpr double DISCHARGE = 1.5;  // m3/s, W 1
constexpr double STRICKLER = 40.0; // m^(1/3)/s, W 1
constexpr double BAND = 0.30;      // relative, see above

// Mean bed level of the example's koordina (the fifth column of every line), m.
double mean_bed_level() {
    std::istringstream lines(read_file("koordina"));
    double sum = 0.0;
    int count = 0;
    int section = 0;
    int point = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    while (lines >> section >> point >> x >> y >> z) {
        sum += z;
        count++;
    }
    return count > 0 ? sum / count : std::nan("");
}

double manning_shear() {
    const double depth = OUTLET - mean_bed_level();
    const double speed = DISCHARGE / (WIDTH * depth);
    const double radius = WIDTH * depth / (WIDTH + 2.0 * depth);
    return WATER_DENSITY * GRAVITY * speed * speed / (STRICKLER * STRICKLER * std::cbrt(radius));
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return std::nan("");
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class ModelFourteenFiles : public ::testing::TestWithParam<ManningCase> {};

TEST_P(ModelFourteenFiles, ShowTheBedShearOfManning) {
    const ManningCase& c = GetParam();
    ProjectDir project;
    copy_example("channel", std::string("F 24 14\n") + c.changes);
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    ASSERT_TRUE(file_exists(c.file));
    const std::string text = read_file(c.file);
    double shown = std::nan("");
    if (std::string(c.file) == "ParaView3.vtk") {
        shown = median(vtk_block_values(text, "Bed_shear"));
    } else if (std::string(c.file) == "sumforce") {
        // The profile rows along the middle line: x, bed, surface, shear (Pa), ...
        std::vector<double> shears;
        std::istringstream lines(text.substr(text.find("Qs\n") + 3));
        std::string line;
        while (std::getline(lines, line)) {
            double x, bed, surface, shear;
            if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &x, &bed, &surface, &shear) == 4) {
                shears.push_back(shear);
            }
        }
        shown = median(shears);
    } else {
        shown = numbers_after(read_file("boogie"), "Averege bed shear stress:", 1).at(0);
    }
    const double manning = manning_shear();
    ASSERT_TRUE(std::isfinite(shown)) << text;
    EXPECT_NEAR(shown / manning, 1.0, BAND)
        << "bed shear " << shown << " N/m2 against " << manning << " N/m2 of Manning-Strickler";
}

INSTANTIATE_TEST_SUITE_P(
    Channel, ModelFourteenFiles,
    ::testing::Values(ManningCase{"ExchangeLetterM", "F 48 10\nG 24 2 m 0 0 k 2 0\n",
                                  "ParaView3.vtk"},
                      ManningCase{"ForceSummary", "F 48 20\n", "sumforce"},
                      ManningCase{"MeanValues", "F 212 2\n", "boogie"}),
    [](const ::testing::TestParamInfo<ManningCase>& info) { return std::string(info.param.name); });

} // namespace
