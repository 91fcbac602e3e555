// The tally of the cells a loop over the grid has something to say about: the count and the
// worst cell, the same whether the loop runs serially or split over threads.
#include "common/celltally.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// The worst cell of a loop split over threads is the serial loop's: the largest measure, not a
// number above every number, of equal measures the first in the order i, j, k; the counts add.
TEST(CellTally, ThreadBlocksMergeToTheSerialTally) {
    struct Cell {
        int i, j, k;
        double measure;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<Cell>> cases = {
        {{2, 2, 2, 1.0}, {3, 2, 2, 5.0}, {4, 3, 2, 5.0}, {5, 2, 3, 2.0}, {6, 4, 4, 0.5}},
        {{2, 2, 2, 1.0}, {3, 2, 2, 1e30}, {4, 3, 2, nan}, {5, 2, 3, 2.0}, {6, 4, 4, nan}},
        {{2, 5, 2, 3.0}, {2, 4, 9, 3.0}, {2, 4, 3, 3.0}, {7, 2, 2, -1.0}},
    };
    const Cell expected[] = {{3, 2, 2, 5.0}, {4, 3, 2, nan}, {2, 4, 3, 3.0}};
    for (std::size_t c = 0; c < cases.size(); c++) {
        const std::vector<Cell>& cells = cases[c];
        CellTally serial;
        for (const Cell& cell : cells) {
            serial.add(cell.i, cell.j, cell.k, cell.measure);
        }
        EXPECT_EQ(serial.count, static_cast<long>(cells.size()));
        EXPECT_EQ(serial.i, expected[c].i) << c;
        EXPECT_EQ(serial.j, expected[c].j) << c;
        EXPECT_EQ(serial.k, expected[c].k) << c;
        // Every split into two blocks, merged either way round.
        for (std::size_t split = 0; split <= cells.size(); split++) {
            CellTally first;
            CellTally second;
            for (std::size_t n = 0; n < cells.size(); n++) {
                (n < split ? first : second)
                    .add(cells[n].i, cells[n].j, cells[n].k, cells[n].measure);
            }
            CellTally forward = first;
            forward.merge(second);
            CellTally backward = second;
            backward.merge(first);
            for (const CellTally& merged : {forward, backward}) {
                EXPECT_EQ(merged.count, serial.count);
                EXPECT_EQ(merged.i, serial.i) << c << " split " << split;
                EXPECT_EQ(merged.j, serial.j) << c << " split " << split;
                EXPECT_EQ(merged.k, serial.k) << c << " split " << split;
            }
        }
    }
}
