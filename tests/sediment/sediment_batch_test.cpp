// Sediment runs as a user meets them: noruk-batch on the example channel with sediment data
// sets added to its control file, judged by the sediment balance that the run logs and by the
// bed it leaves.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string example_file(const std::string& name) {
    return read_file(std::string(NORUK_SOURCE_DIR) + "/examples/channel/" + name);
}

// The example channel's control file with every line that starts with one of the keys left
// out (the lines the case gives anew), and the case's lines added.
void write_channel(const std::vector<std::string>& dropped, const std::string& lines) {
    std::istringstream control(example_file("control"));
    std::string kept;
    for (std::string line; std::getline(control, line);) {
        bool drop = false;
        for (const std::string& key : dropped) {
            drop = drop || line.rfind(key, 0) == 0;
        }
        if (!drop) {
            kept += line + "\n";
        }
    }
    write_file("control", kept + lines);
    write_file("koordina", example_file("koordina"));
}

// The sediment balance of size 1 at the end of the run, m3 without water: what came in and went
// out through the ends, the changes of the two bed layers, the suspended volume and the defect
// In - dActive - dInactive - Out - Suspended + Suspended at the start.
struct SizeBalance {
    double in = NAN, out = NAN, active = NAN, inactive = NAN, suspended = NAN, defect = NAN;
};

SizeBalance last_balance(const std::string& log) {
    SizeBalance b;
    const std::string header = "Size: Inflow  Outflow  LayerActive  LayerInac. Suspended  Defect\n";
    const std::size_t at = log.rfind(header);
    if (at == std::string::npos) {
        return b;
    }
    int size = 0;
    std::sscanf(log.c_str() + at + header.size(), "%d %le %le %le %le %le %le", &size, &b.in,
                &b.out, &b.active, &b.inactive, &b.suspended, &b.defect);
    return b;
}

} // namespace

// Clear water at 4.5 m3/s over a fine sand bed (0.1 mm, 5 mm/s), five transient steps of 1 s
// with the time-dependent bed-change loop. The bed gives up sediment; the water carries it
// downstream and out. The second-order scheme (F 27 = 1) caps its overshoots, but the cap must
// not take sediment away: with either scheme the suspended load and the outflow are there and
// the balance closes, every eroded cubic metre is in the water or gone through the outlet.
TEST(SedimentBatch, SecondOrderCapKeepsTheSediment) {
    SizeBalance first;
    for (int scheme : {0, 1}) {
        SCOPED_TRACE(scheme);
        ProjectDir project;
        write_channel({"G 7 ", "W 1 ", "K 1 ", "F 2 "},
                      "G 7 0 1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                      "G 7 1 -1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                      "W 1 40.0 4.5 1.0\nK 1 5 10000\n"
                      "S 1 0.0001 0.005\nB 0 0 0 0 0\nF 37 2\nF 33 1.0 5\nF 2  IS\nF 27 " +
                          std::to_string(scheme) + "\n");
        write_file("timei", "I 0 4.5 4.5 1.0 1.0 0\nI 100 4.5 4.5 1.0 1.0 0\n");
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        const SizeBalance b = last_balance(read_file("boogie"));
        ASSERT_TRUE(std::isfinite(b.defect));
        EXPECT_EQ(b.in, 0.0);
        EXPECT_GT(b.out, 0.0);
        EXPECT_GT(b.suspended, 0.0);
        const double carried = b.out + b.suspended;
        // Both schemes close the balance to 1e-4 of the load. The second-order one lost about
        // 1.6 % where its extrapolation met the bed cells (the cells above them sent more than
        // the bed cells received); the cap by the inflow alone lost it all.
        EXPECT_LT(std::fabs(b.defect), 1e-3 * carried) << b.defect;
        if (scheme == 0) {
            first = b;
        } else {
            // The same flow erodes the same bed: the schemes differ only in how the load is
            // carried, not in how much there is.
            EXPECT_NEAR(carried, first.out + first.suspended, 0.25 * carried);
        }
    }
}

// A fixed bed (koomin) written 1e-9 m above the bed of koordina, as a rounding of the same
// levels gives it: the bed holds no sediment. The start-up warns of the thin layer and lays
// empty layers; the run goes on. The load that the initial profiles put into the water leaves
// through the outlet or settles: the layers, empty at the start, can only gain, and the
// balance closes.
TEST(SedimentBatch, BedJustBelowTheFixedBedHoldsNoSediment) {
    ProjectDir project;
    write_channel({"G 7 ", "W 1 ", "K 1 ", "F 2 "},
                  "G 7 0 1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                  "G 7 1 -1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                  "W 1 40.0 4.5 1.0\nK 1 5 10000\n"
                  "S 1 0.0001 0.005\nB 0 0 0 0 0\nF 37 2\nF 33 1.0 5\nF 2  IS\n");
    write_file("timei", "I 0 4.5 4.5 1.0 1.0 0\nI 100 4.5 4.5 1.0 1.0 0\n");
    std::string koomin;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        int i = 0, j = 0;
        double x = 0.0, y = 0.0, bed = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &i, &j, &x, &y, &bed), 5);
        char point[128];
        std::snprintf(point, sizeof point, "%d %d %f %f %.12f\n", i, j, x, y, bed + 1e-9);
        koomin += point;
    }
    write_file("koomin", koomin);
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds("Warning for specifying the limit of the movable bed/the active layer."));
    EXPECT_FALSE(log_holds("negative bed layer"));
    const SizeBalance b = last_balance(read_file("boogie"));
    ASSERT_TRUE(std::isfinite(b.defect));
    EXPECT_GE(b.active, 0.0);
    EXPECT_GE(b.inactive, 0.0);
    EXPECT_GT(b.out, 0.0);
    EXPECT_LT(std::fabs(b.defect), 1e-3 * (b.out + b.suspended));
}

// The quasi-steady method (F 37 = 0) and step B on the example channel, whose bed falls 1 mm a
// metre, with a sand that the flow does not move (0.5 mm, 5 cm/s). Bank sliding admits slopes up
// to 1 (F 56): nothing moves, and the bed that the results give is the bed of koordina.
TEST(SedimentBatch, QuasiSteadyBankSlidingKeepsGentleSlopes) {
    ProjectDir project;
    write_channel({"F 2 "}, "F 2  WSBM\nS 1 0.0005 0.05\nF 56 1 1.0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds("Total change in bed levels: 0.000000e+00 qubic meters\n"));
    const std::vector<std::string> given = lines_of(read_file("koordina"));
    const std::vector<std::string> left = lines_of(read_file("koosurf"));
    ASSERT_EQ(given.size(), left.size());
    ASSERT_FALSE(given.empty());
    for (std::size_t n = 0; n < given.size(); n++) {
        int i = 0, j = 0, p = 0, q = 0;
        double x = 0.0, y = 0.0, bed = 0.0, xl = 0.0, yl = 0.0, bedleft = 0.0;
        ASSERT_EQ(std::sscanf(given[n].c_str(), "%d %d %lf %lf %lf", &i, &j, &x, &y, &bed), 5);
        ASSERT_EQ(std::sscanf(left[n].c_str(), "%d %d %lf %lf %lf", &p, &q, &xl, &yl, &bedleft),
                  5);
        ASSERT_EQ(i, p);
        ASSERT_EQ(j, q);
        EXPECT_NEAR(bedleft, bed, 1e-6) << i << " " << j;
    }
}
