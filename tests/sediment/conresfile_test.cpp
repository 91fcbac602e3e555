// Concentration and bed-composition files: the layouts, the round trip through the start-value
// reader, the choice of files by F 50 and the failures.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "sediment_problems.h"
#include "setup/setup.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A 4 x 4 x 4 grid (cells 2..4 each way): 5 x 5 x 3 cell records and 5 x 5 column records.
bool build_files_grid(int sizes, int components) {
    Channel channel = straight_channel();
    channel.xnumber = 4;
    channel.ynumber = 4;
    channel.znumber = 4;
    channel.nsizes = sizes;
    channel.parameters = [components] { nwq = components; };
    return build_sediment_channel(channel);
}

// A value that differs in every entry written (ghost rows included).
double cell_value(int n, int i, int j, int k) {
    return 1.0e-3 * (1.0 + n) * (1.0 + 0.137 * i + 0.0113 * j + 0.00071 * k) / 3.0;
}

double layer_value(int layer, int n, int i, int j) {
    return (n == 0 ? 0.05 * (1 + layer) : 0.1) + 0.01 * n + 0.001 * i + 0.0001 * j / 7.0;
}

void fill_state(int sizes) {
    for (int n = 0; n <= sizes; n++) {
        for (int i = 0; i <= xnumber + 2; i++) {
            for (int j = 0; j <= ynumber + 2; j++) {
                for (int k = 0; k <= znumber + 2; k++) {
                    conc[n][i][j][k] = cell_value(n, i, j, k);
                }
            }
        }
    }
    for (int n = 0; n <= sizes; n++) {
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                BSedDistrib[n][i][j] = layer_value(0, n, i, j);
                InactiveDistrib[n][i][j] = layer_value(1, n, i, j);
            }
        }
    }
}

void clear_state(int sizes) {
    for (int n = 0; n <= sizes; n++) {
        for (int i = 0; i <= xnumber + 2; i++) {
            for (int j = 0; j <= ynumber + 2; j++) {
                for (int k = 0; k <= znumber + 2; k++) {
                    conc[n][i][j][k] = 0.0;
                }
            }
        }
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                BSedDistrib[n][i][j] = 0.0;
                InactiveDistrib[n][i][j] = 0.0;
            }
        }
    }
}

// Numbers of a record line.
std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// "%e" keeps seven significant digits.
constexpr double PRINTED = 5.0e-7;

class ConcentrationFiles : public ::testing::TestWithParam<int> {
  protected:
    ProjectDir project;
};

std::set<std::string> directory_names() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace

// One size gives two values per cell record (the sum and the size) and four numbers per bed
// record after the indices; three sizes four and eight.
TEST_P(ConcentrationFiles, HaveTheSharedLayout) {
    const int sizes = GetParam();
    ASSERT_TRUE(build_files_grid(sizes, 0));
    fill_state(sizes);
    EXPECT_EQ(writeconres(), 0);
    const std::vector<std::string> conres = lines_of(read_file("conres.new"));
    ASSERT_EQ(conres.size(), 3u + 75u);
    EXPECT_EQ(conres[0], "Concentrations in volume fractions.");
    EXPECT_EQ(conres[1], " i, j, k, concentration(size):");
    EXPECT_EQ(conres[2], "");
    std::string first = "1 1 2 ";
    for (int n = 0; n <= sizes; n++) {
        char number[32];
        std::snprintf(number, sizeof number, "%e ", cell_value(n, 1, 1, 2));
        first += number;
    }
    EXPECT_EQ(conres[3], first);
    for (std::size_t line = 3; line < conres.size(); line++) {
        EXPECT_EQ(fields(conres[line]).size(), 3u + sizes + 1u) << conres[line];
    }
    EXPECT_EQ(fields(conres.back())[0] + fields(conres.back())[1] + fields(conres.back())[2],
              "554");
    const std::vector<std::string> fracres = lines_of(read_file("fracres.new"));
    ASSERT_EQ(fracres.size(), 2u + 25u);
    EXPECT_EQ(fracres[0], "Bed grain fractions(size) + i,j ");
    EXPECT_EQ(fracres[1], " ");
    for (std::size_t line = 2; line < fracres.size(); line++) {
        EXPECT_EQ(fields(fracres[line]).size(), 2u + 2u * (sizes + 1u)) << fracres[line];
        EXPECT_EQ(fracres[line].back(), ' ');
    }
    EXPECT_FALSE(file_exists("compres.new"));
}

// Written under the result names and read back under the start-value names, the files restore
// the concentrations of the levels 2..znumber of every cell, ghost rows included, and both bed
// layers entry by entry; the levels the files leave out keep what they had.
TEST_P(ConcentrationFiles, AreReadBackByTheStartValueReader) {
    const int sizes = GetParam();
    ASSERT_TRUE(build_files_grid(sizes, 0));
    fill_state(sizes);
    ASSERT_EQ(writeconres(), 0);
    std::filesystem::rename("conres.new", "conres");
    std::filesystem::rename("fracres.new", "fracres");
    clear_state(sizes);
    fracresread = 0;
    readconres();
    EXPECT_EQ(fracresread, 1);
    for (int n = 0; n <= sizes; n++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    const bool saved = k >= 2 && k <= znumber;
                    const double expected = saved ? cell_value(n, i, j, k) : 0.0;
                    EXPECT_NEAR(conc[n][i][j][k], expected, PRINTED * expected)
                        << n << " " << i << " " << j << " " << k;
                }
                EXPECT_NEAR(BSedDistrib[n][i][j], layer_value(0, n, i, j),
                            PRINTED * layer_value(0, n, i, j));
                EXPECT_NEAR(InactiveDistrib[n][i][j], layer_value(1, n, i, j),
                            PRINTED * layer_value(1, n, i, j));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConcentrationFiles, ::testing::Values(1, 3));

namespace {
class ConcentrationFileCases : public ::testing::Test {
  protected:
    ProjectDir project;
};
} // namespace

// With water-quality components (F 50 = 3) compres.new is written besides conres.new and
// fracres.new, with the three components per record, and it reads back as compres.pre.
TEST_F(ConcentrationFileCases, WriteTheComponentsBesidesWithF50) {
    ASSERT_TRUE(build_files_grid(1, 3));
    fill_state(1);
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i <= xnumber + 2; i++) {
            for (int j = 0; j <= ynumber + 2; j++) {
                for (int k = 0; k <= znumber + 2; k++) {
                    wqconc[c][i][j][k] = cell_value(c + 5, i, j, k);
                }
            }
        }
    }
    EXPECT_EQ(writeconres(), 0);
    EXPECT_EQ(lines_of(read_file("conres.new")).size(), 3u + 75u);
    EXPECT_FALSE(lines_of(read_file("fracres.new")).empty());
    const std::vector<std::string> compres = lines_of(read_file("compres.new"));
    ASSERT_EQ(compres.size(), 3u + 75u);
    EXPECT_EQ(compres[0], "Concentrations in volume fractions.");
    EXPECT_EQ(fields(compres[3]).size(), 6u);
    std::filesystem::rename("compres.new", "compres.pre");
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i <= xnumber + 2; i++) {
            for (int j = 0; j <= ynumber + 2; j++) {
                for (int k = 0; k <= znumber + 2; k++) {
                    wqconc[c][i][j][k] = 0.0;
                }
            }
        }
    }
    EXPECT_EQ(readconres(), COMPRES_READ);
    for (int c = 0; c < 3; c++) {
        const double expected = cell_value(c + 5, 2, 3, 4);
        EXPECT_NEAR(wqconc[c][2][3][4], expected, PRINTED * expected);
        EXPECT_EQ(wqconc[c][2][3][1], 0.0);
    }
}

// A file that cannot be put in place stops the writer with 1 and a status line; a file written
// before it stays complete, and nothing half-written is left behind.
TEST_F(ConcentrationFileCases, StopAtAFileThatCannotBeWritten) {
    ASSERT_TRUE(build_files_grid(2, 0));
    fill_state(2);
    ASSERT_EQ(writeconres(), 0);
    const std::string complete = read_file("conres.new");
    std::filesystem::remove("conres.new");
    std::filesystem::remove("fracres.new");
    std::filesystem::create_directory("fracres.new");
    const std::set<std::string> before = directory_names();
    EXPECT_EQ(writeconres(), 1);
    EXPECT_EQ(get_statustext(), "cannot open file 'fracres.new' ");
    EXPECT_EQ(read_file("conres.new"), complete);
    std::set<std::string> after = directory_names();
    after.erase("conres.new");
    EXPECT_EQ(after, before);

    std::filesystem::remove("conres.new");
    std::filesystem::remove("fracres.new");
    std::filesystem::create_directory("conres.new");
    EXPECT_EQ(writeconres(), 1);
    EXPECT_EQ(get_statustext(), "cannot open file 'conres.t' ");
    EXPECT_FALSE(file_exists("fracres.new"));
}

TEST_F(ConcentrationFileCases, ReportTheComponentFileThatCannotBeWritten) {
    ASSERT_TRUE(build_files_grid(1, 2));
    std::filesystem::create_directory("compres.new");
    EXPECT_EQ(writeconres(), 1);
    EXPECT_EQ(get_statustext(), "cannot open file 'compres.t' ");
}

// File > Write CONRES/COMPRES before the arrays exist: nothing to save, nothing written.
TEST_F(ConcentrationFileCases, WriteNothingBeforeTheArraysExist) {
    EXPECT_EQ(writeconres(), 1);
    EXPECT_FALSE(file_exists("conres.new"));
    EXPECT_FALSE(file_exists("fracres.new"));
}
