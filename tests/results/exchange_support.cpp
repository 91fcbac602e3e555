/*
 * Builds the shared fixture for the exchange-file tests: a 4×4×4 skewed channel whose flow,
 * sediment and bed fields get distinct linear codes of their indices, so any value written to the
 * wrong cell shows up. fill_exchange_fields reads the grid arrays such as zc, so build_filled
 * builds the channel before filling. The expected_* helpers recompute node geometry from the
 * Channel description, averaging four clamped corner grid points, rather than from the grid
 * arrays. Tests compare file contents against these values with relative tolerances matching the
 * printed precision.
 */
#include "exchange_support.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

Channel tiny_channel() {
    Channel channel = skewed_channel();
    channel.xnumber = 4;
    channel.ynumber = 4;
    channel.znumber = 4;
    return channel;
}

bool build_filled(ExchangeProject& project) {
    if (!build_channel(project.channel)) {
        return false;
    }
    fill_exchange_fields();
    diameter[1] = 0.002; // m
    // The whole buffer is zeroed first so every byte after the copied text is zero. The text
    // starts at offset 1, not 0.
    std::memset(title, 0, TITLE_SIZE);
    std::strcpy(title + 1, "Weir reach "); // the reader keeps a blank after the title
    return true;
}

namespace {
// Maps the edge rows 0 and last+1 onto the outermost grid lines. With last = 4, index 0 gives 1
// and 5 gives 4.
int clamp_index(int index, int last) {
    return std::clamp(index, 1, last);
}
} // namespace

void fill_exchange_fields() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                // Each field is a different linear code of the indices: no two cells alike.
                const double code = 100.0 * i + 10.0 * j + k;
                // Cell (1, 2, 3) has code 123, so xvel = 1.123 and pressure = 5123.
                xvel[i][j][k] = 1.0 + 0.001 * code;
                yvel[i][j][k] = -0.5 + 0.0001 * code;
                zvel[i][j][k] = 0.00001 * code - 0.003;
                pressure[i][j][k] = 5000.0 + code;
                kinen[i][j][k] = 0.001 * (1.0 + 0.01 * code);
                epsilon[i][j][k] = 0.0001 * (2.0 + 0.01 * code);
                turbvisc[i][j][k] = 0.01 + 0.00001 * code;
                vertvisc[i][j][k] = 3.0 + 0.01 * code;
                // Concentrations run over n = 0..nsizes, fraction 0 included.
                for (int n = 0; n <= nsizes; n++) {
                    conc[n][i][j][k] = 0.001 * (n + 1) + 0.000001 * code;
                }
                // The null test sits in the loop condition, so nothing is written when water
                // quality is not allocated.
                for (int c = 0; wqconc != nullptr && c < nwq; c++) {
                    wqconc[c][i][j][k] = 7.0 * (c + 1) + 0.001 * code;
                }
                if (stresscomp != nullptr) {
                    for (int c = 0; c < 9; c++) {
                        stresscomp[c][i][j][k] = (c + 1) * 1.0e-3 + 1.0e-6 * code;
                    }
                }
            }
            // The initial bed as the grid reader keeps it: the edge rows repeat the outermost
            // grid lines.
            bedlevels[0][i][j] = zc[clamp_index(i, xnumber)][clamp_index(j, ynumber)][0];
            const double column = 10.0 * i + j;
            roughness[i][j] = 0.01 + 0.0001 * column;
            BedMove[i][j] = -0.002 * column;
            bedformheight[i][j] = 0.05 + 0.001 * column;
            for (int n = 0; n <= nsizes; n++) {
                // Fraction 0 gets 0.3 of the active layer and 0.7 of the inactive one; every other
                // fraction gets an equal share 1/nsizes.
                BSedDistrib[n][i][j] = n == 0 ? 0.3 : 1.0 / nsizes;
                InactiveDistrib[n][i][j] = n == 0 ? 0.7 : 1.0 / nsizes;
            }
        }
    }
    // The bed shear stress that goes with the flow, as the flow iterations and the results
    // reader leave it beside the fields: the wall law's shear of each column's bed cell.
    for (int i = 1; i <= xnumber + 1; i++) {
        // Starts at column 1, so row and column 0 of bedshear are not set here.
        for (int j = 1; j <= ynumber + 1; j++) {
            bedshear[i][j] = bed_shear(i, j);
        }
    }
}

namespace {

// Mean over the four corners (i-1..i, j-1..j) of a value of grid point (p, q).
template <class PointValue>
double corner_mean(const Channel& channel, int i, int j, PointValue value) {
    // For i = j = 1, both p values clamp to 1 and both q values clamp to 1. The mean is then just
    // the value of grid point (1, 1).
    double sum = 0.0;
    for (int p : {i - 1, i}) {
        for (int q : {j - 1, j}) {
            sum += value(clamp_index(p, channel.xnumber), clamp_index(q, channel.ynumber));
        }
    }
    return 0.25 * sum;
}
} // namespace

double expected_centre_x(const Channel& channel, int i, int j) {
    return corner_mean(channel, i, j, [&](int p, int q) { return channel_x(channel, p, q); });
}

double expected_centre_y(const Channel& channel, int i, int j) {
    return corner_mean(channel, i, j, [&](int p, int q) { return channel_y(channel, p, q); });
}

double expected_level(const Channel& channel, int i, int j, int k) {
    return corner_mean(channel, i, j, [&](int p, int q) {
        // k = 0 gives the bed itself; otherwise zdistribution[k] is a percentage of the depth
        // above the bed.
        const double fraction = k == 0 ? 0.0 : zdistribution[k] / 100.0;
        return channel_bed(channel, p, q) + fraction * channel.depth;
    });
}

double expected_node_level(const Channel& channel, int i, int j, int k) {
    if (k == 1) {
        return expected_level(channel, i, j, 1);
    }
    if (k == znumber + 1) {
        return expected_level(channel, i, j, znumber);
    }
    return 0.5 * (expected_level(channel, i, j, k - 1) + expected_level(channel, i, j, k));
}

std::string where(int i, int j, int k) {
    return "node " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k);
}

void expect_general(double read, double written, const std::string& what) {
    // The tolerance is relative, so a written value of 0 must be read back exactly.
    EXPECT_NEAR(read, written, 5.0e-6 * std::fabs(written)) << what;
}

void expect_exponent(double read, double written, const std::string& what) {
    EXPECT_NEAR(read, written, 5.0e-7 * std::fabs(written)) << what;
}

std::vector<double> numbers_of(const std::string& line) {
    std::vector<double> numbers;
    const char* text = line.c_str();
    for (;;) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // strtod leaves end at text when nothing parses, so scanning stops at the first
        // non-numeric token. A leading word such as "D" stops it at once.
        if (end == text) {
            break;
        }
        numbers.push_back(value);
        text = end;
    }
    return numbers;
}

std::vector<std::string> directory_entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    // Sorting makes the comparison independent of the order the directory iteration yields.
    std::sort(names.begin(), names.end());
    return names;
}

void expect_uncreatable_file_ends_the_process(const char* name, const std::function<void()>& write,
                                              const char* message) {
    SCOPED_TRACE(name);
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    // The non-empty directory under the file's name means the writer cannot create or replace that
    // file.
    std::filesystem::create_directories(std::string(name) + "/taken");
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), message);
    // After the failed write only the log "boogie" and the blocking directory may remain.
    std::vector<std::string> left = {"boogie", name};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(directory_entries(), left);
}
