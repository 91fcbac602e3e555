// A meandering river fed wholly through its bank: the upstream end closed (a G 7 inflow of
// discharge 0), the flood of 150 m3/s entering through the floodplain edge over a few
// cross-sections (a G 7 inflow on side 2 or -2, the bank wall opened by W 4) and leaving through
// the downstream end. Above the bank inflow the water stands still: nothing flows in there and
// nothing may leave, so every cross-section between the closed end and the bank inflow carries
// nothing, and every cross-section below it carries the whole flood.
//
// Still water is a legitimate state of a cell. Its relaxed convecting fluxes, which linearise
// the momentum equations, can for a few iterations all carry water out of a cell at the closed
// end (the closed face itself couples nothing) while its face fluxes carry water in: the
// power-law coefficients then hold neither an upwind part (no face brings water in) nor
// diffusion (cut at a Peclet number above 10), and the net outflow that weighs the centre was
// taken from the face fluxes, where it was negative. The centre coefficient came to 0 and the
// reduced meander stopped at its 32nd iteration with "Error, wap(2,10,5) = 0" (exit 3). The
// net outflow is now taken from the fluxes the coefficients were assembled with.
//
// The depth-averaged flow (F 2 DM) of the same reaches linearised its momentum about the face
// fluxes as the pressure correction left them: the eddy that the bank inflow drives into the
// still water returned along the far bank in a current that took one column in one iteration
// and its neighbour in the next, and the run stalled at the iteration limit (residuals of 2e-2
// for u and 0.4 for k after 3000 iterations, 0.23 m3/s across the still water). It now
// linearises about the relaxed convecting fluxes, as the three-dimensional flow does, and
// weighs a column's net outflow in them.
//
// The reaches come from make_meander.py: the reduced example (61 x 11 x 6 grid lines, inflow
// through its right floodplain edge), a meander of other bends and size (71 x 13 x 6, three
// bends of R 80 m through 90 degrees over 1.5 km, inflow through its left floodplain edge), and
// for the depth-averaged flow a shorter one (51 x 13 x 4, two bends of R 120 m through 60
// degrees over 1.2 km, inflow through its right floodplain edge over four cross-sections).
// The depth-averaged rows run under the README's under-relaxation of the example's control,
// with the block correction of p' of the three-dimensional river setting (K 5 7) or of the
// depth-averaged one (K 5 1). Every figure is recomputed from the results file the run wrote.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double FLOOD = 150.0; // m3/s, all of it through the bank

struct BankFedReach {
    const char* name;
    const char* grid;  // make_meander.py --grid
    const char* bends; // further make_meander.py options, "" for the example's bends
    int y, z;          // grid lines across and up
    int side;          // 2: the right floodplain edge (j = 1), -2: the left one (j = y)
    int first, last;   // cross-sections of the bank inflow
    const char* model; // "" for the three-dimensional flow, else the run choice and K 5 of 2D
};

void PrintTo(const BankFedReach& reach, std::ostream* out) {
    *out << reach.name;
}

class BankFedMeander : public testing::TestWithParam<BankFedReach> {};

TEST_P(BankFedMeander, StillWaterAboveTheBankInflowCarriesNothing) {
    const BankFedReach& r = GetParam();
    const std::string faces = " 2 " + std::to_string(r.y) + " 2 " + std::to_string(r.z);
    const std::string bank =
        " " + std::to_string(r.first) + " " + std::to_string(r.last) + " 2 " + std::to_string(r.z);
    std::vector<std::string> changes = {
        "-G 7",
        "+G 7 0 1" + faces + " 0 0 0.0 0.0 0.0 0.0",
        "+G 7 1 -1" + faces + " 0 0 150.0 0.0 0.0 0.0",
        "+G 7 0 " + std::to_string(r.side) + bank + " 0 0 150.0 0.0 0.0 0.0",
        "+W 4 2 0 " + std::to_string(r.side == 2 ? 2 : r.y) + bank,
    };
    if (*r.model != '\0') {
        changes.push_back("F 2  DM");
        changes.push_back(r.model);
    }
    ProjectDir project;
    ASSERT_EQ(converge_meander(".", r.grid, r.bends, changes), 0) << read_file("stderr.txt");
    ASSERT_NE(read_file("boogie").find("Solution converged"), std::string::npos)
        << read_file("stderr.txt");
    const ResultFile result = read_result_file();
    // The run stops at a largest residual of F 211 = 1e-3 of the inflow scale, the continuity
    // defect of every cell far below it; a cross-section's discharge sums its cells' faces.
    const double tolerance = 1e-3 * FLOOD;
    for (int i = 1; i < result.xnumber; i++) {
        const double q = section_discharge(result, i);
        if (i < r.first) {
            EXPECT_NEAR(q, 0.0, tolerance) << "still water, face " << i;
        } else if (i >= r.last) {
            EXPECT_NEAR(q, FLOOD, tolerance) << "below the bank inflow, face " << i;
        } else {
            // Along the bank inflow each face passes what the bank brought in above it.
            EXPECT_GT(q, 0.0) << "face " << i;
            EXPECT_LT(q, FLOOD) << "face " << i;
        }
    }
}

constexpr const char* OWN_BENDS = "--bends 3 --radius 80 --bend-angle 90 --length 1500";
constexpr const char* TWO_BENDS = "--bends 2 --radius 120 --bend-angle 60 --length 1200";
constexpr const char* ALONG_THE_CHANNEL = "K 5 0 0 0 7 0 0";
constexpr const char* EVERY_SWEEP = "K 5 0 0 0 1 0 0";

INSTANTIATE_TEST_SUITE_P(
    Reaches, BankFedMeander,
    testing::Values(
        BankFedReach{"Reduced", "61 11 6", "", 11, 6, 2, 20, 25, ""},
        BankFedReach{"OwnBends", "71 13 6", OWN_BENDS, 13, 6, -2, 25, 30, ""},
        BankFedReach{"ReducedDepthAveraged", "61 11 6", "", 11, 6, 2, 20, 25, ALONG_THE_CHANNEL},
        BankFedReach{"OwnBendsDepthAveraged", "71 13 6", OWN_BENDS, 13, 6, -2, 25, 30, EVERY_SWEEP},
        BankFedReach{"TwoBendsDepthAveraged", "51 13 4", TWO_BENDS, 13, 4, 2, 15, 18, EVERY_SWEEP}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
