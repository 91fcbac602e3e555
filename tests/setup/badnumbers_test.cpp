// Numbers that no data set may store: integers beyond the int range (a formatted read wraps
// them), values beyond the range a table admits, and reals that are not finite. Each is
// refused with the data set's message and the line; none is wrapped, negated or stored.
#include "common/control.h"
#include "common/grid.h"
#include "setup/controlfile.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(BadNumbers, ControlValuesThatCannotBeStoredAreRefused) {
    const RefusedText cases[] = {
        // The second pass: the most negative int has no magnitude to index the compositions.
        {"B -2147483648 1 2 2 3", "Input error for B in control\n"},
        {"B 1 1 2 2 4294967299", "Input error for B in control\n  number out of range: 4294967299"},
        {"W 5 1 2 nan",
         "Input error for W 5 in control, i=1\nManning's factor outside allowable range\n"},
        // Grid sizes beyond G 1's range are refused before anything is derived from them.
        {"G 1 41 -2147483648 11 1", "Input error for G 1 in control\n"},
        {"G 1 41 100001 11 1", "Input error for G 1 in control\n"},
        {"G 1 5 5 5 99999999999", "Input error for G 1 in control\n  number out of range"},
        // F 174: its first two values are counts that the computations negate.
        {"F 174 0 2147483648 0 0", "Error for F 174 in control\n  number out of range: 2147483648"},
        {"F 174 -2147483648", "Error for F 174 in control\n"},
        {"F 174 0 -2147483648 0 0", "Error for F 174 in control\n"},
        // Reals: NaN, infinity and magnitudes beyond a double fail the data set's own tests, or,
        // where it has none, are refused once it is read.
        {"G 8 4 11 6 10 1 8 0.829528 1 nan",
         "Input error for G 8 in control\n  number not finite: nan"},
        {"F 3 1e309", "Error for F 3 in control"},
        {"F 6 0.015 -inf 0.3", "Error for F 6 in control"},
        {"W 1 40 inf 1.0", "Input error for W 1 in control"},
        {"G 40 1 0 nan", "Input error for G 40 in control\n  number not finite: nan"},
        {"P 2 1 2 3 4 nan", "Input error for P 2 in control\n  number not finite: nan"},
        {"L 1 inf", "Input error for L in control\n  number not finite: inf"},
        // Integers of every reader, and their keys' own messages.
        {"K 1 99999999999999999999 10", "Input error for K 1 in control\n  number out of range"},
        {"K 4 1 1 4294967297 1 1 1", "Input error for K 4 in control\n  number out of range"},
        {"G 9 4294967298", "Error for G 9 in control\n  number out of range"},
        {"G 24 1 u 4294967297 0", "Error in G 24 data set \n  number out of range"},
        {"F 53 100 4294967396 1 1", "Error for F 53 in control\n  number out of range"},
        {"S 4294967297 0.001 0.1", "Input error for S in control\n  number out of range"},
    };
    expect_refused(cases, std::size(cases));
}

// A data-set number beyond the int range names no data set: the key starts nothing (wrapped,
// it would be F 1 and take the letter d).
TEST(BadNumbers, KeyNumberBeyondTheIntRangeStartsNothing) {
    const StoredText cases[] = {
        {"F 4294967297 d", [] { EXPECT_EQ(debugmode, 'N'); }},
        {"F 174 5 -7 2 3",
         [] {
             EXPECT_EQ(F174a, 5);
             EXPECT_EQ(F174b, -7);
             EXPECT_EQ(F174c, 2);
             EXPECT_EQ(F174d, 3);
         }},
    };
    expect_stored(cases, std::size(cases));
}

// The start-up scan keeps only grid sizes that G 1 accepts; the default of F 28 is formed from
// them without overflow.
TEST(BadNumbers, StartupSizesAndTheirProductsStayInRange) {
    struct Case {
        const char* control;
        int x;
        int y;
        long long passes; // the F 28 default, 10 x y
    };
    const Case cases[] = {
        {"G 1 41 7 11 1\n", 41, 7, 2870},
        {"G 1 41 -2147483648 11 1\n", 0, 0, 0},
        {"G 1 41 4294967303 11 1\n", 0, 0, 0},
        {"G 1 100000 100000 4 1\n", 100000, 100000, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ProjectDir project;
        write_file("control", c.control);
        xnumber = ynumber = znumber = nsizes = 0;
        ASSERT_TRUE(scan_grid_sizes(10000));
        EXPECT_EQ(xnumber, c.x);
        EXPECT_EQ(ynumber, c.y);
        control_defaults();
        EXPECT_EQ(F28int3, c.passes);
    }
}
