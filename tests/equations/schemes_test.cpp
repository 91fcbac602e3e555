// What the four convection schemes share: the faces of the grid carry inflow only, nothing
// reaches beyond the grid or through a wall, and the chunked assembly equals the serial one.
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

using namespace schemetest;

namespace {

struct Scheme {
    const char* name;
    void (*serial)();
    void (*kernel)(int, int);
    bool secondorder; // writes the 13-point form
};

const Scheme SCHEMES[] = {
    {"PowerLaw", coeffe_powerlaw, coeffe_powerlawOpenMP, false},
    {"SecondOrderUpwind", coeffe_sou, coeffe_souOpenMP, true},
    {"Scheme2", coeffe_scheme2, coeffe_scheme2OpenMP, false},
    {"Quick", coeffe_quick, coeffe_quickOpenMP, true},
};

// Each case runs in a project directory of its own, for the log that the assembly opens.
class EveryScheme : public ::testing::TestWithParam<Scheme> {
  protected:
    ProjectDir project;
};

std::string scheme_name(const ::testing::TestParamInfo<Scheme>& info) {
    return info.param.name;
}

// A deterministic field of values in [low, high) that varies from cell to cell.
double scatter(int i, int j, int k, int seed, double low, double high) {
    const unsigned hash =
        static_cast<unsigned>(i * 73856093 ^ j * 19349663 ^ k * 83492791 ^ seed * 2654435761u);
    return low + (high - low) * static_cast<double>(hash % 10007) / 10007.0;
}

// Fluxes of both signs with conductances of the same order, so that every rule of every
// scheme takes part, and a few walls in each direction.
void set_mixed_state() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                flow1[i][j][k] = scatter(i, j, k, 1, -2.0, 2.0);
                flow2[i][j][k] = scatter(i, j, k, 2, -1.0, 1.0);
                flow3[i][j][k] = scatter(i, j, k, 3, -0.5, 0.5);
                eddyvisc[i][j][k] = scatter(i, j, k, 4, 0.5, 3.0);
                vertvisc[i][j][k] = scatter(i, j, k, 5, 0.5, 3.0);
            }
        }
    }
    wallflagi[3][2][2] = 1;
    wallflagi[xnumber - 1][3][3] = -1;
    wallflagj[2][2][3] = 1;
    wallflagj[xnumber][ynumber][2] = -1;
    wallflagk[3][3][znumber] = -1;
    wallflagk[xnumber - 1][2][3] = 1;
}

} // namespace

// The inflow and outflow faces of the grid are upwinded to first order: a cell next to the
// edge couples to the ghost cell by what flows in, and no second neighbour reaches beyond the
// grid.
TEST_P(EveryScheme, GridFacesCarryInflowOnly) {
    const Scheme& scheme = GetParam();
    for (const double flux : {0.7, -0.7}) {
        SCOPED_TRACE(flux);
        ASSERT_TRUE(build_for_assembly(box_channel(7, 6, 6), scheme.secondorder));
        set_uniform_diffusivity(1.0);
        set_uniform_flux(flux, flux, flux);
        scheme.serial();
        const double in = std::max(flux, 0.0);
        const double out = std::max(-flux, 0.0);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    if (i == 2) {
                        EXPECT_EQ(ae[i][j][k], in);
                    }
                    if (i == xnumber) {
                        EXPECT_EQ(aw[i][j][k], out);
                    }
                    if (j == 2) {
                        EXPECT_EQ(as[i][j][k], in);
                    }
                    if (j == ynumber) {
                        EXPECT_EQ(an[i][j][k], out);
                    }
                    if (k == 2) {
                        EXPECT_EQ(ab[i][j][k], in);
                    }
                    if (k == znumber) {
                        EXPECT_EQ(at[i][j][k], out);
                    }
                    if (scheme.secondorder) {
                        if (i - 2 < 2) {
                            EXPECT_EQ(aee[i][j][k], 0.0) << i << " " << j << " " << k;
                        }
                        if (i + 2 > xnumber) {
                            EXPECT_EQ(aww[i][j][k], 0.0) << i << " " << j << " " << k;
                        }
                        if (j - 2 < 2) {
                            EXPECT_EQ(ass[i][j][k], 0.0) << i << " " << j << " " << k;
                        }
                        if (j + 2 > ynumber) {
                            EXPECT_EQ(ann[i][j][k], 0.0) << i << " " << j << " " << k;
                        }
                        if (k - 2 < 2) {
                            EXPECT_EQ(abb[i][j][k], 0.0) << i << " " << j << " " << k;
                        }
                        if (k + 2 > znumber) {
                            EXPECT_EQ(att[i][j][k], 0.0) << i << " " << j << " " << k;
                        }
                    }
                }
            }
        }
    }
}

// A wall flag cuts the coupling through the flagged face: the first-order schemes drop the
// coefficient across it; the second-order schemes move the second-neighbour coefficients of
// the cell and of the next cell inward, which would reach through the wall, onto the first
// neighbour on that side (the row's total is kept).
TEST_P(EveryScheme, WallsCutTheCouplingThroughTheFace) {
    const Scheme& scheme = GetParam();
    struct Wall {
        int*** flags;
        int flag;
        int first;      // coefficient across the face (1..6 as ae, aw, as, an, ab, at) - 1
        int di, dj, dk; // from the cell to the next cell inward
    };
    const Wall walls[] = {{wallflagi, 1, 0, 1, 0, 0}, {wallflagi, -1, 1, -1, 0, 0},
                          {wallflagj, 1, 2, 0, 1, 0}, {wallflagj, -1, 3, 0, -1, 0},
                          {wallflagk, 1, 4, 0, 0, 1}, {wallflagk, -1, 5, 0, 0, -1}};
    for (int w = 0; w < 6; w++) {
        SCOPED_TRACE(w);
        ASSERT_TRUE(build_for_assembly(box_channel(9, 8, 8), scheme.secondorder));
        // Flux towards the wall on the lower faces and away from it on the upper ones, so that
        // the second-order terms on both sides of the cell are in use.
        set_uniform_diffusivity(1.0);
        const double flux = (w % 2 == 0) ? 0.6 : -0.6;
        set_uniform_flux(flux, flux, flux);
        scheme.serial();
        const CoefficientSnapshot open = capture_coefficients();
        const int i = 5, j = 5, k = 5;
        int*** flags = w < 2 ? wallflagi : (w < 4 ? wallflagj : wallflagk);
        flags[i][j][k] = walls[w].flag;
        scheme.serial();
        const Wall& wall = walls[w];
        double*** first = neighbour_array(wall.first);
        double*** second = neighbour_array(wall.first + 6);
        const std::size_t plane = static_cast<std::size_t>(ynumber + 2) * (znumber + 2);
        auto at_cell = [&](int n, int ii, int jj, int kk) {
            return open.values[n][ii * plane + jj * (znumber + 2) + kk];
        };
        if (!scheme.secondorder) {
            EXPECT_EQ(first[i][j][k], 0.0);
            EXPECT_GT(at_cell(wall.first, i, j, k), 0.0);
            continue;
        }
        const int in = i + wall.di, jn = j + wall.dj, kn = k + wall.dk;
        for (auto [ii, jj, kk] : {std::tuple{i, j, k}, std::tuple{in, jn, kn}}) {
            EXPECT_EQ(second[ii][jj][kk], 0.0);
            EXPECT_NEAR(first[ii][jj][kk],
                        at_cell(wall.first, ii, jj, kk) + at_cell(wall.first + 6, ii, jj, kk),
                        1e-12);
        }
        // At least one of the two cells had a second-neighbour term through the wall.
        EXPECT_NE(at_cell(wall.first + 6, i, j, k) + at_cell(wall.first + 6, in, jn, kn), 0.0);
    }
}

// The cells of two blocked boxes (G 13): one inside the flow, one on the bed against the bank
// at j = 2 and across the chunk seams of the chunked comparison.
bool in_test_box(int i, int j, int k) {
    const bool inside = i >= 4 && i <= 5 && j >= 4 && j <= 5 && k >= 4 && k <= 5;
    const bool onbed = i >= 6 && i <= 7 && j <= 3 && k <= 3;
    return inside || onbed;
}

void set_test_boxes() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                celltype[i][j][k] = in_test_box(i, j, k) && i >= 2 && j >= 2 && k >= 2 ? 0 : 1;
            }
        }
    }
}

// The faces of a blocked box pass nothing whether a wall is laid on them or not, and the box's
// held values (velocity 0, k and epsilon at their floor) are no values of the water: no water
// cell keeps a coefficient, of a first or a second neighbour, on a box cell. Values of 1e3 put
// into the box cells change the row of no water cell. Under the second-order schemes the cells
// beside a box kept their diffusion and convection to it, and the cells two beyond a box face
// their extrapolation from it.
TEST_P(EveryScheme, BoxesHoldNoCouplingOfTheWater) {
    const Scheme& scheme = GetParam();
    ASSERT_TRUE(build_for_assembly(box_channel(10, 9, 9), scheme.secondorder));
    set_mixed_state();
    set_test_boxes();
    scheme.serial();
    auto water = [](int i, int j, int k) { return scatter(i, j, k, 7, -1.0, 1.0); };
    auto boxed = [&](int i, int j, int k) {
        return water(i, j, k) + (celltype[i][j][k] == 0 ? 1e3 : 0.0);
    };
    int reached = 0; // water cells with a box cell among their twelve neighbours
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (celltype[i][j][k] == 0) {
                    continue;
                }
                bool beside = false;
                for (int s = -2; s <= 2; s++) {
                    beside = beside || celltype[std::clamp(i + s, 0, xnumber + 1)][j][k] == 0 ||
                             celltype[i][std::clamp(j + s, 0, ynumber + 1)][k] == 0 ||
                             celltype[i][j][std::clamp(k + s, 0, znumber + 1)] == 0;
                }
                reached += beside ? 1 : 0;
                EXPECT_EQ(row_balance(i, j, k, water), row_balance(i, j, k, boxed))
                    << "water cell " << i << " " << j << " " << k;
            }
        }
    }
    EXPECT_GT(reached, 40);
}

INSTANTIATE_TEST_SUITE_P(Schemes, EveryScheme, ::testing::ValuesIn(SCHEMES), scheme_name);

namespace {

// The grids of the chunk comparison: single-block channels of 8 and 4 cross-sections, and a
// main channel with a side channel joined to its right or left side.
struct Grid {
    const char* name;
    Channel (*make)();
};

const Grid GRIDS[] = {
    {"EightSections",
     [] {
         Channel channel = skewed_channel();
         channel.xnumber = 9;
         return channel;
     }},
    {"FourSections",
     [] {
         Channel channel = skewed_channel();
         channel.xnumber = 5;
         return channel;
     }},
    {"JointRight", [] { return branched_channel(3); }},
    {"JointLeft", [] { return branched_channel(-3); }},
};

class ChunkedScheme : public ::testing::TestWithParam<std::tuple<Scheme, Grid>> {
  protected:
    ProjectDir project;
};

std::string chunked_name(const ::testing::TestParamInfo<std::tuple<Scheme, Grid>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

} // namespace

// Chunks of cross-sections assemble exactly what the serial routine assembles, for 1 to 8
// chunks, including more chunks than cross-sections (empty chunks, whose threads still meet
// the team at the barriers of the second-order kernels). Every entry is either assigned by one
// chunk or receives at most two additions to zero, which commute exactly, so the results agree
// to round-off; the tolerance only absorbs a last-bit difference should a compiler reorder.
TEST_P(ChunkedScheme, AssemblesWhatTheSerialRoutineAssembles) {
    const Scheme& scheme = std::get<0>(GetParam());
    ASSERT_TRUE(build_for_assembly(std::get<1>(GetParam()).make(), scheme.secondorder));
    set_mixed_state();
    set_test_boxes(); // their faces are cut across the chunk seams
    poison_coefficients(-777.0);
    NumChunks = 0;
    run_chunks(scheme.kernel);
    const CoefficientSnapshot serial = capture_coefficients();
    for (int chunks = 1; chunks <= 8; chunks++) {
        SCOPED_TRACE(chunks);
        poison_coefficients(-777.0);
        NumChunks = chunks;
        run_chunks(scheme.kernel);
        std::string where;
        EXPECT_LE(snapshot_difference(serial, capture_coefficients(), where), 1e-15) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ChunkedScheme,
                         ::testing::Combine(::testing::ValuesIn(SCHEMES),
                                            ::testing::ValuesIn(GRIDS)),
                         chunked_name);

// The 13-point form is used for second-order upwind and QUICK with the second-neighbour
// arrays; every other case (power law, scheme 2, undefined K 6 values, arrays missing) is
// assembled and solved in the 7-point form.
TEST(CoefficientSet, ThirteenPointFormNeedsASecondOrderSchemeAndItsArrays) {
    ASSERT_TRUE(build_for_assembly(box_channel(5, 4, 4), false));
    ASSERT_EQ(aee, nullptr);
    scheme[EQ_U] = 1;
    EXPECT_FALSE(thirteenpoint(EQ_U));
    ASSERT_TRUE(build_for_assembly(box_channel(5, 4, 4), true));
    ASSERT_NE(aee, nullptr);
    struct Case {
        int k6;
        bool thirteen;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}, {20, false}};
    for (const Case& c : cases) {
        scheme[EQ_KINEN] = c.k6;
        EXPECT_EQ(thirteenpoint(EQ_KINEN), c.thirteen) << c.k6;
    }
}

// Asked for a second-order scheme without the second-neighbour arrays (the water-quality loop
// does not check), the assembly falls back to the power law instead of touching missing
// arrays.
TEST(CoefficientSet, SecondOrderWithoutItsArraysAssemblesThePowerLaw) {
    ProjectDir project;
    for (void (*secondorder)() : {coeffe_sou, coeffe_quick}) {
        ASSERT_TRUE(build_for_assembly(box_channel(6, 5, 5), false));
        ASSERT_EQ(aee, nullptr);
        set_mixed_state();
        poison_coefficients(-1.0);
        coeffe_powerlaw();
        const CoefficientSnapshot powerlaw = capture_coefficients();
        poison_coefficients(-1.0);
        secondorder();
        std::string where;
        EXPECT_EQ(snapshot_difference(powerlaw, capture_coefficients(), where), 0.0) << where;
    }
}
