// The turbulence models of the three-dimensional flow on a river: the meandering reach of
// examples/meander, made smaller by its own script (make_meander.py --grid 61 11 6: 3000 cells,
// the same 2 km of channel, floodplains and bends at 33 m spacing), run with the settings of
// README for a river as an engineer runs it. Every model that the flow offers for rivers
// converges to F 211 under its settled surface; its levels stay within a band of those of
// k-epsilon and its superelevation in the sharpest bend is what the balance of the centrifugal
// force and the cross slope gives. The models that do not converge on a river say so before
// they run, and a run that stops short names what to change. Every figure is recomputed from
// the files the runs wrote (result, koosurf).
#include "support/project.h"
#include "support/resultfile.h"
#include "support/superelevation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double DENSITY = 1000.0;     // kg/m3
constexpr double DISCHARGE = 150.0;    // m3/s, the flood of the reach
constexpr double CHANNEL_WIDTH = 30.0; // m, bank top to bank top
constexpr long ITERATION_LIMIT = 3000; // K 1 of the generated control

// The reduced reach, made once in the project directory.
const char* const REACH = "reach";

// The reduced reach, or another one of the script's shape options (--bends and the rest).
bool make_reach(const std::string& grid = "61 11 6", const std::string& shape = "") {
    const std::string script = std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    return run_command("python3 " + script + " --grid " + grid + " " + shape + " --out " + REACH +
                       " > /dev/null") == 0;
}

// A run of the reach in its own directory with the lines of its control file replaced (a line
// replaces the line of the same key letter and number, or is added); noruk-batch's status. A
// koordina or geodata already in the directory (a changed reach) is kept.
int run_reach(const std::string& directory, const std::vector<std::string>& changes) {
    std::filesystem::create_directory(directory);
    for (const char* file : {"koordina", "geodata"}) {
        std::filesystem::copy_file(std::string(REACH) + "/" + file, directory + "/" + file,
                                   std::filesystem::copy_options::skip_existing);
    }
    write_file(directory + "/control",
               changed_control(read_file(std::string(REACH) + "/control"), changes));
    return run_noruk_batch_in(directory);
}

// The grid points of koosurf, read by the tests' one reader.
using Surface = SurfaceGrid;

// Mean water level (m) of the grid points of cross-section i.
double section_level(const Surface& surface, int i, int ynumber) {
    double sum = 0.0;
    for (int j = 1; j <= ynumber; j++) {
        sum += surface.at({i, j}).level;
    }
    return sum / ynumber;
}

// Largest departure (share of the inflow) of any cross-section's discharge (the mass fluxes f1
// of its cells) from the inflow.
double worst_discharge_error(const ResultFile& result) {
    double worst = 0.0;
    for (int i = 1; i <= result.xnumber; i++) {
        double flux = 0.0;
        for (int j = 2; j <= result.ynumber; j++) {
            for (int k = 2; k <= result.znumber; k++) {
                flux += result.at(i, j, k, RES_F1);
            }
        }
        worst = std::max(worst, std::fabs(flux / DENSITY / DISCHARGE - 1.0));
    }
    return worst;
}

// Largest ratio, over the bank columns (j = 2 and ynumber, the cells beside the walls at the
// edges of the grid) of every cross-section, of the dissipation variable (epsilon, or omega of
// the k-omega models) in the top cell to that of the bed cell.
double worst_bank_dissipation_fall(const ResultFile& result) {
    double worst = 0.0;
    for (int i = 2; i <= result.xnumber; i++) {
        for (int j : {2, result.ynumber}) {
            const double bed = result.at(i, j, 2, RES_EPS);
            const double top = result.at(i, j, result.znumber, RES_EPS);
            worst = std::max(worst, top / bed);
        }
    }
    return worst;
}

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// Every river model converges on the reach with the settings of README (K 3 0.9 0.9 0.9 0.2
// 0.9 0.7, K 10 C, the periodic surface update of K 1): to F 211 before the iteration limit,
// under a surface that the updates have settled, each cross-section carrying the flood.
//
// Levels: the head loss of the reach (inflow level less the outlet level that W 1 fixes) is the
// friction of bed and banks, which every model takes from the same rough log law of the wall
// cells, ln(30 y / ks) / kappa with the k of the wall cell; the models differ in the eddy
// viscosity of the interior and in what their wall cells keep of it (the k-omega model 15 fixes
// omega at the bed alone, its bank cells take omega from the flow beside them). A tenth of the
// head loss of k-epsilon (13 cm here, 11 cm on the bundled reach) holds those differences; a
// model whose turbulence collapses in part of the reach, or whose surface stopped before it
// settled, misses it by decimetres. Superelevation: within a fifth of U^2 B / (g R), the
// secondary flow and the floodplain flow across the bend making the rest (k-epsilon: 6 % low).
TEST(RiverModelsConvergence, EachRiverModelConvergesWithinTheBandOfKEpsilon) {
    ProjectDir project;
    ASSERT_TRUE(make_reach());
    struct Model {
        int number;
        const char* name;
        const char* settings; // the model's own line of the river settings, if any
    };
    const Model models[] = {{0, "k-epsilon", nullptr},
                            {1, "RNG", nullptr},
                            {14, "one-equation", "K 3 0.8 0.8 0.8 0.2 0.5 0.7"},
                            {15, "k-omega 15", nullptr},
                            {16, "k-omega 16", nullptr}};
    double kepsilonlevel = 0.0;
    double headloss = 0.0;
    for (const Model& m : models) {
        SCOPED_TRACE(m.name);
        const std::string dir = "model" + std::to_string(m.number);
        std::vector<std::string> changes = {"F 24 " + std::to_string(m.number), "F 206 2"};
        if (m.settings != nullptr) {
            changes.push_back(m.settings);
        }
        ASSERT_EQ(run_reach(dir, changes), 0) << read_file(dir + "/stderr.txt");
        EXPECT_FALSE(holds(read_file(dir + "/stderr.txt"), "does not converge on a river"));
        const ResultFile result = read_result_file(dir + "/result");
        const Surface surface = read_koosurf(dir + "/koosurf");
        ASSERT_EQ(surface.size(), 61u * 11u);
        const ResultHead head = result_head(dir + "/result");
        EXPECT_LT(head.iteration, ITERATION_LIMIT);
        for (double r : head.residuals) {
            // result writes six decimals: a residual just under F 211 reads as F 211.
            EXPECT_LE(r, 1e-3); // F 211
        }
        EXPECT_FALSE(holds(read_file(dir + "/stderr.txt"), "had not settled"));
        // Steady: each cross-section carries the inflow to what F 211 leaves of continuity.
        EXPECT_LT(worst_discharge_error(result), 2e-3);

        const double inflow = section_level(surface, 1, result.ynumber);
        const double outlet = section_level(surface, result.xnumber, result.ynumber);
        if (m.number == 0) {
            kepsilonlevel = inflow;
            headloss = inflow - outlet;
            EXPECT_GT(headloss, 0.5); // 2 km at a slope of 0.5 per thousand, and the bends
        } else {
            EXPECT_NEAR(inflow, kepsilonlevel, 0.1 * headloss) << inflow << " " << kepsilonlevel;
        }
        // Bank columns: the dissipation (epsilon, omega) falls away from the bed as 1 / y in
        // the log layer, from the bed cell centre at 4.45 % of the depth to the top cell centre
        // at 85.8 % (G 3 of the reach): to 0.052 of its bed value, more near the surface and in
        // the wakes of the floodplain (interior columns reach 0.08). A bank column whose wall
        // law leaves it no equation of its own (no sink, no production) holds the value of
        // its bed cell to the surface (k-omega 15 with its bank cells cleared: 1.3); five
        // times the log law's fall tells the two apart. The one-equation model carries no
        // dissipation.
        if (m.number != 14) {
            EXPECT_LT(worst_bank_dissipation_fall(result), 5.0 * 0.0445 / 0.858);
        }
        const Superelevation bend = bend_superelevation(result, surface, CHANNEL_WIDTH);
        EXPECT_GT(bend.predicted, 0.03);
        EXPECT_NEAR(bend.measured / bend.predicted, 1.0, 0.2)
            << bend.measured << " " << bend.predicted;
    }
}

// The models that do not converge on a river (the near-bed damped k-epsilon 8 and 9, and the
// one-equation model 14 with the under-relaxation of k-epsilon) say so before the first
// iteration, with the models to use instead, and for 14 the settings with which it converges.
TEST(RiverModelsConvergence, ModelsThatDoNotConvergeOnARiverSaySoBeforeTheyRun) {
    ProjectDir project;
    ASSERT_TRUE(make_reach());
    for (const int model : {8, 9, 14}) {
        SCOPED_TRACE(model);
        const std::string dir = "model" + std::to_string(model);
        ASSERT_EQ(run_reach(dir, {"F 24 " + std::to_string(model), "K 1 3 100"}), 0);
        const std::string error = read_file(dir + "/stderr.txt");
        const std::size_t said = error.find("Turbulence model " + std::to_string(model) +
                                            " (F 24) does not converge on a river");
        ASSERT_NE(said, std::string::npos) << error;
        EXPECT_TRUE(holds(error.substr(said), "use F 24 0 (k-epsilon), 1 (RNG), 15 or 16"));
        EXPECT_EQ(holds(error.substr(said), "take K 3 0.8 0.8 0.8 0.2 0.5 0.7"), model == 14);
        // Before the run: the log has it ahead of the first iteration's line.
        const std::string log = read_file(dir + "/boogie");
        EXPECT_LT(log.find("does not converge on a river"), log.find("Iter: 1,"));
    }
    // 14 with the velocities of its settings but the eddy viscosity of k-epsilon still stalls.
    ASSERT_EQ(run_reach("model14k", {"F 24 14", "K 1 3 100", "K 3 0.8 0.8 0.8 0.2 0.9 0.7"}), 0);
    EXPECT_TRUE(holds(read_file("model14k/stderr.txt"), "take K 3 0.8 0.8 0.8 0.2 0.5 0.7"));
    // The river models say nothing of the kind.
    ASSERT_EQ(run_reach("model0", {"F 24 0", "K 1 3 100"}), 0);
    EXPECT_FALSE(holds(read_file("model0/stderr.txt"), "does not converge on a river"));
}

// Plug flow (F 15 12 to 20, no friction at the bed and the banks) reaches no steady state on a
// river with floodplains: the run says so before the first iteration, with the shallowest
// column of the reach beside the deepest of its cross-section and the wall laws of F 15 0 as
// the remedy (with which the reach converges: EachRiverModelConvergesWithinTheBandOfKEpsilon).
// The wall laws on the reach with floodplains run without the notice, and so does plug flow on
// the same river with its relief across halved: its shallowest columns stand at half the depth
// of the channel (0.50 of it, 1.4 m beside 2.7 m), a shelf but no floodplain, where the rule is
// a third (floodplains stand at 0.15 to 0.2, docs/limits.md).
TEST(RiverModelsConvergence, PlugFlowOnFloodplainsSaysSoBeforeItRuns) {
    ProjectDir project;
    ASSERT_TRUE(make_reach());
    // The reach without floodplains: each grid point's bed lifted from the lowest point of its
    // cross-section by half its height above it. koordina holds "i j x y z" per point.
    std::map<int, double> lowest;
    std::vector<std::vector<double>> points;
    {
        std::istringstream text(read_file(std::string(REACH) + "/koordina"));
        std::vector<double> point(5);
        while (text >> point[0] >> point[1] >> point[2] >> point[3] >> point[4]) {
            points.push_back(point);
            const int i = static_cast<int>(point[0]);
            lowest[i] = lowest.count(i) != 0 ? std::min(lowest[i], point[4]) : point[4];
        }
    }
    ASSERT_EQ(points.size(), 61u * 11u);
    std::string halved;
    char line[160];
    for (const std::vector<double>& p : points) {
        const double low = lowest.at(static_cast<int>(p[0]));
        std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.4f\n", static_cast<int>(p[0]),
                      static_cast<int>(p[1]), p[2], p[3], low + 0.5 * (p[4] - low));
        halved += line;
    }
    const std::string said = "does not converge on a river with floodplains";
    struct Case {
        const char* name;
        const char* walls;
        bool floodplains;
        bool notice;
    } cases[] = {
        {"plug flow 12", "F 15 12", true, true},
        {"plug flow 20", "F 15 20", true, true},
        {"wall laws", "F 15 0", true, false},
        {"plug flow without floodplains", "F 15 12", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = "plug" + std::to_string(n++);
        std::filesystem::create_directory(dir);
        if (!c.floodplains) {
            write_file(dir + "/koordina", halved);
        }
        // K 1 3 100: three iterations under the start surface tell what the run says first.
        ASSERT_EQ(run_reach(dir, {c.walls, "K 1 3 100"}), 0) << read_file(dir + "/stderr.txt");
        const std::string error = read_file(dir + "/stderr.txt");
        const std::size_t at = error.find(said);
        ASSERT_EQ(at != std::string::npos, c.notice) << error;
        if (!c.notice) {
            continue;
        }
        const std::string notice = error.substr(error.rfind('\n', at) + 1);
        EXPECT_TRUE(holds(notice, std::string("Plug flow (") + c.walls)) << notice;
        EXPECT_TRUE(holds(notice, "use the wall laws (F 15 0)")) << notice;
        // The columns it names: a floodplain of half a metre or so beside the channel's 3.3 m
        // (2.5 m below the bank top and the flood above it), at most a third of it.
        double shallow = 0.0;
        double deep = 0.0;
        const std::size_t depths = notice.find("holds a column ");
        ASSERT_NE(depths, std::string::npos) << notice;
        ASSERT_EQ(std::sscanf(notice.c_str() + depths,
                              "holds a column %lf m deep beside one of %lf", &shallow, &deep),
                  2)
            << notice;
        EXPECT_GT(deep, 2.5);
        EXPECT_GT(shallow, 0.2);
        EXPECT_LT(shallow, deep / 3.0);
        // Before the run: the log has it ahead of the first iteration's line.
        const std::string log = read_file(dir + "/boogie");
        EXPECT_LT(log.find(said), log.find("Iter: 1,"));
    }
}

// A run that stops short of F 211 names what to change, as a river engineer needs it: a run at
// its iteration limit to carry on from its files with a larger K 1; with the point solver the
// exact columns of K 10 C; a run that diverged the K 3 value of the equation that blew up.
TEST(RiverModelsConvergence, RunsThatStopShortNameTheRemedy) {
    ProjectDir project;
    ASSERT_TRUE(make_reach());
    struct Case {
        const char* name;
        std::vector<std::string> changes;
        int status;
        std::vector<std::string> remedies;
    } cases[] = {
        {"iteration limit", {"K 1 20 100"}, 0, {"larger K 1", "F 2  XRWM"}},
        {"point solver", {"K 1 20 100", "K 10 Y"}, 0, {"larger K 1", "K 10 C"}},
        {"diverged", {"K 1 50 100", "K 3 1.9 1.9 1.9 1.9 1.9 1.9"}, 3, {"of K 3, now 1.9"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = "case" + std::to_string(n++);
        ASSERT_EQ(run_reach(dir, c.changes), c.status);
        const std::string error = read_file(dir + "/stderr.txt");
        for (const std::string& remedy : c.remedies) {
            EXPECT_TRUE(holds(error, remedy)) << remedy << "\n" << error;
        }
        if (c.changes.size() == 1) {
            EXPECT_FALSE(holds(error, "K 10 C")) << error; // the reach solves its columns
        }
    }
}

// The residuals of k and epsilon are scaled by the turbulence of the inflow, which is small under
// plug flow (F 15 12, no wall to make any): the shear between channel and floodplain soon makes
// tens of times the inflow's epsilon, and after a surface update one cell's epsilon equation
// alone reached 1e10 of that scale while no speed passed 2.7 m/s (the straight reach at
// iteration 32, the reduced meander at 71). Such a field is not diverged: it runs on to its
// iteration limit, every cross-section near the flood, no cell beyond 4 m/s (the flood's mean
// speed is 1 to 1.5 m/s; Froude 1 in the channel lies at 5.7 m/s). A field that runs away still
// ends as diverged: plug flow on the meander over 400 iterations (speeds past 100 m/s), and an
// epsilon or k over-relaxed (K 3, 1.9) within the first iterations.
TEST(RiverModelsConvergence, SoundTurbulenceIsNotCalledDiverged) {
    ProjectDir project;
    const std::string straight = "--bends 1 --radius 4000 --bend-angle 1";
    const std::string ownbends = "--bends 2 --radius 80 --bend-angle 90 --length 1000";
    struct Case {
        const char* name;
        std::string grid;
        std::string shape;
        std::vector<std::string> changes;
        bool diverges;
        const char* said;
    } cases[] = {
        {"straight reach with floodplains",
         "61 11 6",
         straight,
         {"F 15 12", "K 1 100 10"},
         false,
         "Not converged"},
        {"reduced meander", "61 11 6", "", {"F 15 12", "K 1 100 10"}, false, "Not converged"},
        {"our two bends", "41 11 6", ownbends, {"F 15 12", "K 1 100 10"}, false, "Not converged"},
        {"meander running away", "61 11 6", "", {"F 15 12", "K 1 400 10"}, true, "m/s at cell"},
        {"epsilon over-relaxed",
         "61 11 6",
         "",
         {"K 1 50 100", "K 3 0.9 0.9 0.9 0.2 0.9 1.9"},
         true,
         "Largest residual"},
        {"k over-relaxed",
         "61 11 6",
         "",
         {"K 1 50 100", "K 3 0.9 0.9 0.9 0.2 1.9 0.7"},
         true,
         "Largest residual"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(REACH);
        ASSERT_TRUE(make_reach(c.grid, c.shape));
        const std::string dir = "sound" + std::to_string(n++);
        ASSERT_EQ(run_reach(dir, c.changes), c.diverges ? 3 : 0);
        const std::string error = read_file(dir + "/stderr.txt");
        EXPECT_TRUE(holds(error, c.said)) << error;
        EXPECT_EQ(holds(error, "Solution diverged"), c.diverges) << error;
        if (c.diverges) {
            continue;
        }
        const ResultFile result = read_result_file(dir + "/result");
        ASSERT_FALSE(result.nodes.empty());
        EXPECT_LT(worst_discharge_error(result), 0.1);
        double fastest = 0.0;
        for (const auto& [node, values] : result.nodes) {
            fastest = std::max(fastest, std::hypot(values[RES_U], values[RES_V], values[RES_W]));
        }
        EXPECT_LT(fastest, 4.0);
    }
}

// F 189 8 raises the centre coefficient of the layer cells that run ahead of the layer's
// profile. The bed of the reach is rough (Manning 33: ks = (26 / 33)^6 = 0.24 m, two or three
// cells of a floodplain column in the layer): taken afresh from every iteration's velocities the
// raise flipped the layer cells between ahead and behind, and the run stalled through 1500
// iterations (u 0.3, p' 0.5 of their scales). Carried half the way from one iteration to the next
// it converges on the reduced meander and on two bends of our own, and every cell balances its
// faces' fluxes in `result` (a thousandth of what passes it, plus 1e-4 of the flood for the cells
// of the dry margins), every cross-section carrying the flood.
TEST(RiverModelsConvergence, BedZoneRaiseConvergesOnMeanders) {
    ProjectDir project;
    struct Case {
        const char* name;
        std::string grid;
        std::string shape;
    } cases[] = {
        {"reduced meander", "61 11 6", ""},
        {"our two bends", "41 11 6", "--bends 2 --radius 80 --bend-angle 90 --length 1000"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(REACH);
        ASSERT_TRUE(make_reach(c.grid, c.shape));
        const std::string dir = "raise" + std::to_string(n++);
        ASSERT_EQ(run_reach(dir, {"F 189 8 0.3", "K 1 1500 10"}), 0);
        EXPECT_TRUE(holds(read_file(dir + "/boogie"), "Solution converged"))
            << read_file(dir + "/stderr.txt");
        const ResultFile result = read_result_file(dir + "/result");
        ASSERT_FALSE(result.nodes.empty());
        EXPECT_LT(worst_discharge_error(result), 1e-3);
        int off = 0;
        for (int i = 2; i <= result.xnumber; i++) {
            for (int j = 2; j <= result.ynumber; j++) {
                for (int k = 2; k <= result.znumber; k++) {
                    const double faces[6] = {
                        result.at(i - 1, j, k, RES_F1), -result.at(i, j, k, RES_F1),
                        result.at(i, j - 1, k, RES_F2), -result.at(i, j, k, RES_F2),
                        result.at(i, j, k - 1, RES_F3), -result.at(i, j, k, RES_F3)};
                    double defect = 0.0;
                    double through = 0.0;
                    for (double face : faces) {
                        defect += face;
                        through += 0.5 * std::fabs(face);
                    }
                    if (!(std::fabs(defect) <= 1e-3 * through + 1e-4 * DENSITY * DISCHARGE)) {
                        off++;
                    }
                }
            }
        }
        EXPECT_EQ(off, 0);
    }
}

// The k-omega model 15 fixes omega at the bed alone; its bank cells solve omega's own equation.
// On the reach of 101 x 26 x 11 grid lines (its floodplain columns half a metre deep in ten
// levels, cells a thousand times wider than high) the bank cells, once cleared of their sink
// and production, held omega at the mean of their neighbours and the iteration froze beside the
// banks: every residual, the velocities' too, stood still from iteration 200 on (u at 1.5e-2,
// k at 1, omega at 7 of their scales). Under the start surface (K 1 without updates) the
// equations alone decide: each residual falls below F 211 well before the limit.
TEST(RiverModelsConvergence, KOmegaBankCellsKeepTheirOmegaEquation) {
    ProjectDir project;
    ASSERT_TRUE(make_reach("101 26 11"));
    ASSERT_EQ(run_reach("komega", {"F 24 15", "F 206 2", "K 1 600 0"}), 0)
        << read_file("komega/stderr.txt");
    const ResultHead head = result_head("komega/result");
    EXPECT_LT(head.iteration, 600);
    for (double r : head.residuals) {
        // result writes six decimals: a residual just under F 211 reads as F 211.
        EXPECT_LE(r, 1e-3); // F 211
    }
}

// The inflow of G 7 carries one turbulence whatever variables the model transports: its k and
// epsilon are laid from the discharge and the area of the surface, and the k-omega models take
// omega = epsilon / (c_mu k), the one-equation model the eddy viscosity c_mu k^2 / epsilon. The
// eddy viscosity of the inflow's ghost cells is then that of k-epsilon with every model (the
// same formula, so to rounding); epsilon taken as omega made it four orders larger, and
// omega's residual was measured against an epsilon scale as well.
TEST(RiverModelsConvergence, InflowCarriesOneTurbulenceWhateverTheModel) {
    ProjectDir project;
    ASSERT_TRUE(make_reach());
    constexpr double CMU = 0.09; // F 286 default
    struct Model {
        int number;
        double (*viscosity)(double k, double second); // m2/s from the k and epsilon columns
    };
    const Model models[] = {
        {0, [](double k, double eps) { return CMU * k * k / eps; }},
        {14, [](double nu, double) { return nu; }},
        {15, [](double k, double omega) { return k / omega; }},
        {16, [](double k, double omega) { return k / omega; }},
    };
    std::map<std::pair<int, int>, double> kepsilon;
    for (const Model& m : models) {
        SCOPED_TRACE(m.number);
        const std::string dir = "inflow" + std::to_string(m.number);
        ASSERT_EQ(run_reach(dir, {"F 24 " + std::to_string(m.number), "K 1 2 0"}), 0);
        const ResultFile result = read_result_file(dir + "/result");
        ASSERT_GT(result.ynumber, 0);
        for (int j = 2; j <= result.ynumber; j++) {
            for (int k = 2; k <= result.znumber; k++) {
                const double nu =
                    m.viscosity(result.at(1, j, k, RES_K), result.at(1, j, k, RES_EPS));
                if (m.number == 0) {
                    ASSERT_GT(nu, 0.0);
                    kepsilon[std::make_pair(j, k)] = nu;
                } else {
                    const double share = nu / kepsilon.at(std::make_pair(j, k));
                    EXPECT_NEAR(share, 1.0, 1e-6) << j << " " << k;
                }
            }
        }
    }
}

namespace {

// A straight rectangular channel 400 m long and 20 m wide at a slope of 1 per thousand, its
// flood of 30 m3/s about 1.1 m deep (gravel, Manning-Strickler 40: ks = (26 / 40)^6 = 0.075 m),
// 41 x 7 x 12 grid lines with the levels closer together at the bed; the outlet level is the
// normal depth of the rough log law, so that the flow is uniform along the middle of the reach.
constexpr double UNIFORM_SLOPE = 0.001;
constexpr double UNIFORM_STRICKLER = 40.0;
constexpr double UNIFORM_UNIT_DISCHARGE = 30.0 / 20.0; // m2/s
const double UNIFORM_LEVELS[] = {0.0,  2.0,  5.0,  9.0,  14.0, 20.0,
                                 28.0, 38.0, 50.0, 64.0, 80.0, 100.0};

void make_uniform_reach(const std::string& directory, int model) {
    std::filesystem::create_directory(directory);
    std::string koordina;
    for (int i = 1; i <= 41; i++) {
        for (int j = 1; j <= 7; j++) {
            const double x = 10.0 * (i - 1);
            koordina += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(x) +
                        " " + std::to_string(20.0 * (j - 1) / 6.0) + " " +
                        std::to_string(100.0 - UNIFORM_SLOPE * x) + "\n";
        }
    }
    write_file(directory + "/koordina", koordina);
    std::string levels;
    for (double level : UNIFORM_LEVELS) {
        levels.append(" ").append(std::to_string(level));
    }
    write_file(
        directory + "/control",
        "T  Uniform reach\nG 1 41 7 12 1\nG 3" + levels +
            "\nG 7 0 1 2 7 2 12 0 0 30.0 0.0 0.0 0.0\nG 7 1 -1 2 7 2 12 0 0 30.0 0.0 0.0 "
            "0.0\nW 1 40.0 30.0 100.72\nW 2 3 1 21 41\nK 1 3000 100\nK 2 0 1\n" +
            (model == 14 ? "K 3 0.8 0.8 0.8 0.2 0.5 0.7\n" : "K 3 0.9 0.9 0.9 0.2 0.9 0.7\n") +
            "K 4 1 1 1 2 1 1\nK 5 0 0 0 7 0 0\nK 10 C\nF 2  WM\nF 24 " + std::to_string(model) +
            "\nF 59 2\nF 206 2\nF 211 0.001\n");
}

} // namespace

// Each river model in uniform flow holds to the physics of the rough-bed log layer (Nezu and
// Nakagawa 1993): with the friction velocity u* = sqrt(g h S_f) from the energy slope of the
// middle of the reach (koosurf), in the centre columns of its middle cross-section,
// - the resistance U / u* is that of the rough log law, (ln(30 h / ks) - 1) / kappa;
// - the bed cell's eddy viscosity is the log law's kappa u* z at its centre (the wall value);
// - the turbulence of the lower half (z / h from 0.1 to 0.45) is in equilibrium, production
//   equal to dissipation: k = u*^2 (1 - z / h) / sqrt(c_mu), with the shear stress falling
//   linearly to the surface;
// - the eddy viscosity there is the parabola kappa u* z (1 - z / h).
// u*^2 from the slope carries the side walls' share of the friction (2 h / B, a tenth of the
// wetted perimeter), so it stands some 5 % above the bed's, and the resistance and the
// parabola come out low by as much; the five cells of the lower half add the error of the
// grid (a k-epsilon profile sits 14 % under the parabola here). The model-specific constants
// (c_1, c_2 of k-epsilon and RNG, the production factor of k) move these figures by 12 % and
// more; a slip in them leaves a model out of its band.
TEST(RiverModelsConvergence, UniformReachHoldsEachModelToTheLogLayer) {
    ProjectDir project;
    constexpr double KAPPA = 0.4;
    const double ks = std::pow(26.0 / UNIFORM_STRICKLER, 6.0);
    struct Model {
        int number;
        double cmu;        // c_mu of the model (F 286 default, 0.085 for RNG)
        double resistance; // band of U / u* about the log law's, a share
    };
    // The k-omega model 16 fixes omega at the banks too: its bank columns carry half the
    // velocity of k-epsilon's, and the resistance of the reach is a fifth above the log law's.
    const Model models[] = {
        {0, 0.09, 0.15}, {1, 0.085, 0.15}, {14, 0.09, 0.15}, {15, 0.09, 0.15}, {16, 0.09, 0.3}};
    for (const Model& m : models) {
        SCOPED_TRACE(m.number);
        const std::string dir = "uniform" + std::to_string(m.number);
        make_uniform_reach(dir, m.number);
        ASSERT_EQ(run_noruk_batch_in(dir), 0) << read_file(dir + "/stderr.txt");
        const ResultFile result = read_result_file(dir + "/result");
        const Surface surface = read_koosurf(dir + "/koosurf");
        ASSERT_EQ(surface.size(), 41u * 7u);
        EXPECT_LT(result_head(dir + "/result").iteration, 3000);
        const int middle = 21;
        auto depth = [&](int i) { return surface.at({i, 4}).level - surface.at({i, 4}).bed; };
        auto energy = [&](int i) {
            const double speed = UNIFORM_UNIT_DISCHARGE / depth(i);
            return surface.at({i, 4}).level + speed * speed / (2.0 * 9.81);
        };
        const double h = depth(middle);
        const double slope = (energy(middle - 5) - energy(middle + 5)) /
                             (surface.at({middle + 5, 4}).x - surface.at({middle - 5, 4}).x);
        ASSERT_GT(slope, 0.0);
        const double ustar = std::sqrt(9.81 * h * slope);
        const double loglaw = (std::log(30.0 * h / ks) - 1.0) / KAPPA;
        EXPECT_NEAR(UNIFORM_UNIT_DISCHARGE / h / ustar / loglaw, 1.0, m.resistance);

        auto centre = [&](int k, ResultColumn c) {
            return 0.5 * (result.at(middle, 4, k, c) + result.at(middle, 5, k, c));
        };
        auto height = [&](int k) { // of the centre of cell k above the bed, m
            return 0.005 * h * (UNIFORM_LEVELS[k - 2] + UNIFORM_LEVELS[k - 1]);
        };
        // Eddy viscosity in kg/(m s) in result: rho nu_t.
        const double bedviscosity = centre(2, RES_VISC) / DENSITY;
        const double wallvalue = KAPPA * ustar * height(2) * (1.0 - height(2) / h);
        EXPECT_NEAR(bedviscosity / wallvalue, 1.0, 0.2);
        double equilibrium = 0.0;
        double parabola = 0.0;
        int cells = 0;
        for (int k = 5; k <= 9; k++) { // z / h from 0.1 to 0.45
            const double z = height(k);
            const double shear = 1.0 - z / h;
            if (m.number != 14) {
                equilibrium += centre(k, RES_K) * std::sqrt(m.cmu) / (ustar * ustar * shear);
            }
            parabola += centre(k, RES_VISC) / DENSITY / (KAPPA * ustar * z * shear);
            cells++;
        }
        if (m.number != 14) {
            EXPECT_NEAR(equilibrium / cells, 1.0, 0.1);
        }
        EXPECT_GT(parabola / cells, 0.75);
        EXPECT_LT(parabola / cells, 1.1);
    }
}
