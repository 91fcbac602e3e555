// Start values of an earlier run: conres, fracres and compres.pre in the layouts of the
// sediment results writer.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char* CONC_HEADER = "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n";
const char* FRAC_HEADER = "Bed grain fractions(size) + i,j \n \n";

// A value that tells cell and slot apart.
double marker(int n, int i, int j, int k) {
    return 1e-3 * n + 1e-5 * i + 1e-7 * j + 1e-9 * k;
}

std::string record(const char* format, int a, int b, int c) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// conres (count = nsizes + 1) or compres.pre (count = nwq) as the writer writes them: cells
// i = 1..X+1, j = 1..Y+1, k = 2..Z, one line each.
std::string cell_file(int count, const std::string& extra = "") {
    std::string text = CONC_HEADER + extra;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                text += record("%d %d %d ", i, j, k);
                for (int n = 0; n < count; n++) {
                    char value[32];
                    std::snprintf(value, sizeof value, "%e ", marker(n, i, j, k));
                    text += value;
                }
                text += "\n";
            }
        }
    }
    return text;
}

// fracres for every column, or only up to a given number of records.
std::string fracres_file(int records, const std::string& first = "") {
    std::string text = FRAC_HEADER + first;
    int written = 0;
    for (int i = 1; i <= xnumber + 1 && written < records; i++) {
        for (int j = 1; j <= ynumber + 1 && written < records; j++, written++) {
            text += record("%d %d ", i, j, 0);
            for (int layer = 0; layer < 2; layer++) {
                for (int n = 0; n <= nsizes; n++) {
                    char value[32];
                    std::snprintf(value, sizeof value, "%e ", marker(n, i, j, layer));
                    text += value;
                }
            }
            text += "\n";
        }
    }
    return text;
}

bool build() {
    Channel channel = straight_channel();
    channel.nsizes = 2;
    channel.parameters = [] { nwq = 2; };
    return build_channel(channel);
}

} // namespace

TEST(StartValues, NoFilesLeaveTheArrays) {
    ProjectDir project;
    ASSERT_TRUE(build());
    conc[1][2][2][2] = 0.25;
    BSedDistrib[1][2][2] = 0.5;
    EXPECT_EQ(readconres(), 0);
    EXPECT_EQ(conc[1][2][2][2], 0.25);
    EXPECT_EQ(BSedDistrib[1][2][2], 0.5);
    EXPECT_EQ(fracresread, 0);
    EXPECT_EQ(get_statustext(), "have not used 'compres.pre ' file ");
}

// A conres from the writer fills k = 2..Z of every size; cells it does not hold keep their
// values.
TEST(StartValues, ConcentrationsOfEveryCellTheFileHolds) {
    ProjectDir project;
    ASSERT_TRUE(build());
    conc[1][3][2][1] = 0.7;
    write_file("conres", cell_file(nsizes + 1));
    EXPECT_EQ(readconres(), CONRES_READ);
    // The cells of the grid with its boundary cells: (X+1)(Y+1)(Z-1) records.
    EXPECT_TRUE(log_holds("Have read " +
                          std::to_string((xnumber + 1) * (ynumber + 1) * (znumber - 1)) +
                          " cells from file 'conres'\n"));
    for (int n = 0; n <= nsizes; n++) {
        EXPECT_DOUBLE_EQ(conc[n][2][3][2], marker(n, 2, 3, 2));
        EXPECT_DOUBLE_EQ(conc[n][1][1][2], marker(n, 1, 1, 2));
        EXPECT_DOUBLE_EQ(conc[n][xnumber + 1][ynumber + 1][znumber],
                         marker(n, xnumber + 1, ynumber + 1, znumber));
    }
    EXPECT_EQ(conc[1][3][2][1], 0.7);
}

// A record of a cell that a file of this grid does not hold (a file of another grid, whose
// values would land on other cells) refuses the file, named by line and index, before any
// value is stored; so does the index just beyond each end of every range.
TEST(StartValues, RecordsOffTheGridRefuseTheFile) {
    struct Case {
        const char* file;
        std::string (*record)(); // put in front of the writer's records
        std::size_t index;       // the word of the record that is off the grid
    };
    const Case cases[] = {
        {"conres", [] { return record("%d %d %d 1e-4 1e-4 1e-4\n", xnumber + 2, 2, 2); }, 0},
        {"conres", [] { return record("%d %d %d 1e-4 1e-4 1e-4\n", 0, 2, 2); }, 0},
        {"conres", [] { return record("%d %d %d 1e-4 1e-4 1e-4\n", 2, ynumber + 2, 2); }, 1},
        {"conres", [] { return record("%d %d %d 1e-4 1e-4 1e-4\n", 2, 0, 2); }, 1},
        {"conres", [] { return record("%d %d %d 1e-4 1e-4 1e-4\n", 2, 2, znumber + 1); }, 2},
        {"conres", [] { return record("%d %d %d 1e-4 1e-4 1e-4\n", 2, 2, 1); }, 2},
        {"compres.pre", [] { return record("%d %d %d 1 1\n", 2, 2, znumber + 1); }, 2},
        {"compres.pre", [] { return record("%d %d %d 1 1\n", xnumber + 2, 2, 2); }, 0},
        {"fracres", [] { return record("%d %d 0.1 0.5 0.5 0.1 0.5 0.5\n", xnumber + 2, 2, 0); }, 0},
        {"fracres", [] { return record("%d %d 0.1 0.5 0.5 0.1 0.5 0.5\n", 2, 0, 0); }, 1},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        clearpointers();
        ASSERT_TRUE(build());
        const std::string name = c.file;
        const std::string bad = c.record();
        SCOPED_TRACE(name + ": " + bad);
        write_file(c.file, name == "fracres" ? fracres_file((xnumber + 1) * (ynumber + 1), bad)
                                             : cell_file(name == "conres" ? nsizes + 1 : nwq, bad));
        conc[1][2][2][2] = 0.25;
        const std::string fault = start_files_fault();
        const std::string value = text_words(bad).at(c.index);
        const int line = name == "fracres" ? 3 : 4;
        EXPECT_NE(fault.find(name + ", line " + std::to_string(line) + ": value " + value +
                             " must lie within "),
                  std::string::npos)
            << fault;
        EXPECT_EQ(conc[1][2][2][2], 0.25);
        EXPECT_EXIT(readconres(), testing::ExitedWithCode(shell_status(ExitStatus::file_value)),
                    "");
    }
}

TEST(StartValues, ResultCodesAndBedLayers) {
    struct Case {
        const char* name;
        std::string (*fracres)();
        bool compres;
        int result;
        int fracresread;
        int columns; // read from fracres: -1 all of them
    };
    const Case cases[] = {
        {"complete fracres, compres.pre",
         [] { return fracres_file((xnumber + 1) * (ynumber + 1)); }, true,
         FRACRES_READ | COMPRES_READ, 1, -1},
        {"complete fracres, no compres.pre",
         [] { return fracres_file((xnumber + 1) * (ynumber + 1)); }, false, FRACRES_READ, 1, -1},
        // Reading is as far as the file goes; the bed-change loops are not told it is whole.
        {"short fracres", [] { return fracres_file(5); }, true, FRACRES_READ | COMPRES_READ, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        clearpointers();
        ASSERT_TRUE(build());
        set_statustext("-");
        write_file("fracres", c.fracres());
        if (c.compres) {
            write_file("compres.pre", cell_file(nwq));
        }
        EXPECT_EQ(readconres(), c.result);
        EXPECT_EQ(fracresread, c.fracresread);
        // The log says how much fracres gave: every column, the first columns, or the columns
        // before the record off the grid (none: it comes first).
        const std::string columns = std::to_string((xnumber + 1) * (ynumber + 1));
        const std::string line = "Have read " +
                                 (c.columns < 0 ? columns : std::to_string(c.columns)) +
                                 " of the " + columns + " columns from file 'fracres'\n";
        EXPECT_TRUE(log_holds(line)) << read_file("boogie");
        EXPECT_EQ(log_holds("cells from file 'compres.pre'"), c.compres);
        EXPECT_DOUBLE_EQ(BSedDistrib[2][1][3], marker(2, 1, 3, 0));
        EXPECT_DOUBLE_EQ(InactiveDistrib[0][1][2], marker(0, 1, 2, 1));
        if ((c.result & COMPRES_READ) != 0) {
            EXPECT_DOUBLE_EQ(wqconc[1][2][2][3], marker(1, 2, 2, 3));
        }
    }
}

// What the writer saves is read back whole, on grids of other sizes too: every column of both
// bed layers and every cell of the concentrations, to the six decimals the writer keeps (no
// file of a full grid is taken for the file of a smaller one).
TEST(StartValues, FilesOfTheWriterAreReadBackWhole) {
    const struct { int x, y, z; } grids[] = {{6, 5, 5}, {9, 7, 4}, {5, 8, 6}};
    for (const auto& g : grids) {
        SCOPED_TRACE(std::to_string(g.x) + " x " + std::to_string(g.y) + " x " +
                     std::to_string(g.z));
        ProjectDir project;
        clearpointers();
        Channel channel = straight_channel();
        channel.xnumber = g.x;
        channel.ynumber = g.y;
        channel.znumber = g.z;
        channel.nsizes = 2;
        channel.parameters = [] { nwq = 2; };
        ASSERT_TRUE(build_channel(channel));
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int n = 0; n <= nsizes; n++) {
                    BSedDistrib[n][i][j] = marker(n, i, j, 0);
                    InactiveDistrib[n][i][j] = marker(n, i, j, 1);
                    for (int k = 2; k <= znumber; k++) {
                        conc[n][i][j][k] = marker(n, i, j, k);
                    }
                }
            }
        }
        ASSERT_EQ(writeconres(), 0);
        std::filesystem::rename("conres.new", "conres");
        std::filesystem::rename("fracres.new", "fracres");
        std::filesystem::rename("compres.new", "compres.pre");
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int n = 0; n <= nsizes; n++) {
                    BSedDistrib[n][i][j] = InactiveDistrib[n][i][j] = -1.0;
                    for (int k = 2; k <= znumber; k++) {
                        conc[n][i][j][k] = -1.0;
                    }
                }
            }
        }
        EXPECT_EQ(readconres(), CONRES_READ | FRACRES_READ | COMPRES_READ);
        EXPECT_EQ(fracresread, 1);
        int off = 0;
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int n = 0; n <= nsizes; n++) {
                    const auto near = [](double read, double written) {
                        return std::fabs(read - written) <= 1e-6 * std::fabs(written);
                    };
                    off += near(BSedDistrib[n][i][j], marker(n, i, j, 0)) ? 0 : 1;
                    off += near(InactiveDistrib[n][i][j], marker(n, i, j, 1)) ? 0 : 1;
                    for (int k = 2; k <= znumber; k++) {
                        off += near(conc[n][i][j][k], marker(n, i, j, k)) ? 0 : 1;
                    }
                }
            }
        }
        EXPECT_EQ(off, 0);
    }
}

// Without water-quality components compres.pre is read for its indices only.
TEST(StartValues, CompresWithoutComponents) {
    ProjectDir project;
    clearpointers();
    Channel channel = straight_channel();
    channel.parameters = [] { nwq = 0; };
    ASSERT_TRUE(build_channel(channel));
    write_file("compres.pre", cell_file(0));
    EXPECT_EQ(readconres(), 4);
    EXPECT_EQ(wqconc, nullptr);
}
