// Boxes of type 1 (G 13, walls on their sides) that leave one cell of water beside them on a
// meandering river in flood: the reduced example meander (make_meander.py, 61 x 13 x 7 grid
// lines) and a meander of three bends. Every figure is recomputed from the files the run wrote
// (result).
//
// A slot of one cell between two piers, along j or along i: the slot cell has a wall on both
// faces. The later box wrote its flag over the earlier one's, so the slot rubbed on one pier
// alone, the pier named last in the control file: the same river gave another flow (0.2 % in
// the speed of the slot, 0.5 % in its k) when the two records were swapped.
//
// A box whose side leaves one cell to a frictionless bank (K 2): that cell had no wall on the
// box's face, and the box rule took its pressure difference across to the bank's ghost, which
// holds no pressure of the water (0 against 12 kPa). The cells ran upstream at 4 to 5 m/s
// beside a river moving downstream at 1 m/s.
#include "support/meanderbox.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the flood of the meander
constexpr const char* THREE_BENDS = "--bends 3 --radius 90 --bend-angle 100 --length 900";

struct PierSlot {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int first[6];      // the two piers: i1, i2, j1, j2 (over the whole depth)
    int second[6];
};

std::string pier(const int (&box)[6]) {
    return box_record(1, box[0], box[1], box[2], box[3], 2, 7);
}

class PierSlotOnMeander : public testing::TestWithParam<PierSlot> {};

// The flow does not depend on the order in which the two piers are given: every velocity
// within 1e-6 m/s, every k within 1e-6 of itself.
TEST_P(PierSlotOnMeander, TheOrderOfThePiersDoesNotMatter) {
    const PierSlot& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(meander_converges("ab", c.grid, c.bends, {pier(c.first), pier(c.second)}));
    ASSERT_TRUE(meander_converges("ba", c.grid, c.bends, {pier(c.second), pier(c.first)}));
    const ResultFile ab = read_result_file("ab/result");
    const ResultFile ba = read_result_file("ba/result");
    expect_sections_carry(ab, DISCHARGE, 1e-3);
    int compared = 0;
    for (int i = 2; i <= ab.xnumber; i++) {
        for (int j = 2; j <= ab.ynumber; j++) {
            for (int k = 2; k <= ab.znumber; k++) {
                for (const ResultColumn column : {RES_U, RES_V, RES_W}) {
                    EXPECT_NEAR(ab.at(i, j, k, column), ba.at(i, j, k, column), 1e-6)
                        << "cell " << i << " " << j << " " << k << " column " << column;
                }
                const double kinen = ab.at(i, j, k, RES_K);
                EXPECT_NEAR(ba.at(i, j, k, RES_K), kinen, 1e-6 * kinen)
                    << "cell " << i << " " << j << " " << k;
                compared++;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, PierSlotOnMeander,
    testing::Values(
        PierSlot{"ExampleReducedAlongJ", "61 13 7", "", {30, 33, 5, 6}, {30, 33, 8, 9}},
        PierSlot{"ThreeBendsAlongJ", "45 13 7", THREE_BENDS, {25, 27, 5, 6}, {25, 27, 8, 9}},
        PierSlot{"ExampleReducedAlongI", "61 13 7", "", {30, 31, 6, 8}, {33, 34, 6, 8}}),
    [](const testing::TestParamInfo<PierSlot>& info) { return std::string(info.param.name); });

struct BankBox {
    const char* name;
    const char* grid;
    const char* bends;
    const char* banks;  // the K 2 line
    int i1, i2, j1, j2; // the box, hanging in the top three levels (5 to 7)
    int bank;           // the column between the box and the frictionless bank
};

class BoxBesideFrictionlessBank : public testing::TestWithParam<BankBox> {};

// The cells between the box and the bank carry their water downstream, through faces that
// pass it along, and move no faster than the fastest water of their cross-section away from
// the box.
TEST_P(BoxBesideFrictionlessBank, CellsBesideTheBoxGoWithTheRiver) {
    const BankBox& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(meander_converges("reach", c.grid, c.bends,
                                  {c.banks, box_record(1, c.i1, c.i2, c.j1, c.j2, 5, 7)}));
    const ResultFile r = read_result_file("reach/result");
    expect_sections_carry(r, DISCHARGE, 1e-3);
    for (int i = c.i1; i <= c.i2; i++) {
        double open = 0.0;
        for (int j = 2; j <= r.ynumber; j++) {
            if (j == c.bank || (j >= c.j1 && j <= c.j2)) {
                continue;
            }
            for (int k = 2; k <= r.znumber; k++) {
                open = std::max(open, std::hypot(r.at(i, j, k, RES_U), r.at(i, j, k, RES_V)));
            }
        }
        for (int k = 5; k <= r.znumber; k++) {
            EXPECT_GT(r.at(i - 1, c.bank, k, RES_F1), 0.0) << "face " << i - 1 << " level " << k;
            EXPECT_GT(r.at(i, c.bank, k, RES_F1), 0.0) << "face " << i << " level " << k;
            EXPECT_LE(std::hypot(r.at(i, c.bank, k, RES_U), r.at(i, c.bank, k, RES_V)), open)
                << "cell " << i << " " << c.bank << " " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Reaches, BoxBesideFrictionlessBank,
                         testing::Values(BankBox{"ExampleReducedOuterBank", "61 13 7", "",
                                                 "K 2 2 1", 30, 33, 10, 12, 13},
                                         BankBox{"ThreeBendsBothBanksFree", "45 13 7", THREE_BENDS,
                                                 "K 2 1 1", 20, 23, 3, 5, 2}),
                         [](const testing::TestParamInfo<BankBox>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
