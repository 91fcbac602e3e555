// Surface grid files: koosurf and xcyc as written, read back by the grid reader, the inflow
// estimate of the xcyc profile, and the failures.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "results/results.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {
std::vector<double> numbers_of(const std::string& text) {
    std::vector<double> numbers;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        numbers.push_back(std::stod(word));
    }
    return numbers;
}

int words_of(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    int count = 0;
    while (in >> word) {
        count++;
    }
    return count;
}

// Header of xcyc: 3 + 2 + 2 + 6 + 4 x 6 + 3 + 4 numbers, then 4 per profile cell.
std::size_t header_numbers() {
    return 44 + 4 * (ynumber - 1) * (znumber - 1);
}

// A skewed, sloping channel whose grid lines are then moved so that no two points share a
// coordinate, and whose levels carry more digits than the files keep.
bool build_moved_channel(int z) {
    Channel channel = skewed_channel();
    channel.znumber = z;
    if (!build_channel(channel)) {
        return false;
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            xc[i][j] += 0.0123456789 * i * j;
            yc[i][j] -= 0.0098765432 * i;
            for (int k = 0; k <= znumber; k++) {
                zc[i][j][k] += 0.00123456789 * (i + j) + 1.0e-7 * k;
            }
        }
    }
    return true;
}

struct GridCopy {
    std::vector<double> x, y, z;
};

GridCopy copy_grid() {
    GridCopy grid;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            grid.x.push_back(xc[i][j]);
            grid.y.push_back(yc[i][j]);
            for (int k = 0; k <= znumber; k++) {
                grid.z.push_back(zc[i][j][k]);
            }
        }
    }
    return grid;
}
} // namespace

TEST(SurfaceGrid, KoosurfHoldsEveryGridLine) {
    ProjectDir project;
    ASSERT_TRUE(build_moved_channel(5));
    ASSERT_TRUE(writekoosurf());
    std::vector<std::string> lines = lines_of(read_file("koosurf"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(xnumber * ynumber));
    std::size_t n = 0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            char expected[256];
            std::snprintf(expected, sizeof expected, "%d %d %lf %lf %lf %lf", i, j, xc[i][j],
                          yc[i][j], zc[i][j][0], zc[i][j][znumber]);
            EXPECT_EQ(lines[n++], expected);
        }
    }
}

// The layout that the grid reader takes number by number: the header, the profile, then
// znumber values per grid point for x, y and z, i outermost, k innermost.
// Each grid size in a process of its own: the arrays are built once per process.
class XcycLayout : public ::testing::TestWithParam<int> {};

TEST_P(XcycLayout, NumbersInTheReadersOrder) {
    const int z = GetParam();
    {
        ProjectDir project;
        ASSERT_TRUE(build_moved_channel(z));
        writexcyc();
        EXPECT_EQ(get_statustext(), " Have written griddata ");
        EXPECT_EQ(get_steptext(), " In writexcyc             ");
        const std::string text = read_file("xcyc");
        std::vector<std::string> lines = lines_of(text);
        char first[64];
        std::snprintf(first, sizeof first, "   6   5 %3d", z);
        EXPECT_EQ(lines[0], first);
        EXPECT_EQ(lines[1], "  40000  50000");
        EXPECT_EQ(lines[8], "   0");
        EXPECT_EQ(lines[9], "   2");

        std::vector<double> numbers = numbers_of(text);
        const std::size_t points = static_cast<std::size_t>(xnumber) * ynumber * znumber;
        ASSERT_EQ(numbers.size(), header_numbers() + 3 * points);
        EXPECT_EQ(numbers[0], xnumber);
        EXPECT_EQ(numbers[2], znumber);
        std::size_t n = header_numbers();
        for (int block = 0; block < 3; block++) {
            for (int i = 1; i <= xnumber; i++) {
                for (int j = 1; j <= ynumber; j++) {
                    for (int k = 1; k <= znumber; k++) {
                        double expected = block == 0   ? xc[i][j]
                                          : block == 1 ? yc[i][j]
                                                       : zc[i][j][k];
                        // x and y with four decimals, z with five.
                        EXPECT_NEAR(numbers[n++], expected, block < 2 ? 0.5e-4 : 0.5e-5)
                            << block << " " << i << " " << j << " " << k;
                    }
                }
            }
        }

        // Line breaks inside a row after the 8th, 16th and 24th value and at its end.
        std::vector<int> row;
        std::size_t line = 12 + (ynumber - 1) * (znumber - 1);
        int count = 0;
        while (count < znumber) {
            row.push_back(words_of(lines[line++]));
            count += row.back();
        }
        std::vector<int> expected;
        if (z == 5) {
            expected = {5};
        } else if (z == 8) {
            expected = {8, 0}; // the break after the 8th value and the row's end: an empty line
        } else {
            expected = {8, 8, 8, 16};
        }
        if (z == 8) {
            row.push_back(words_of(lines[line]));
        }
        EXPECT_EQ(row, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(SurfaceGrid, XcycLayout, ::testing::Values(5, 8, 40));

// The profile of xcyc estimates the inflow turbulence from the Manning-Strickler bed shear of
// the first cross-section: k at the bed cell is tau / (rho sqrt(c_mu)), epsilon there
// u*^3 / (kappa h_b) with kappa = 0.4, and k falls towards half its bed value at the surface.
TEST(SurfaceGrid, InflowProfileFollowsTheBedShear) {
    ProjectDir project;
    Channel channel = straight_channel(); // 1 m deep, five even levels: h_b = 0.125 m
    ASSERT_TRUE(build_channel(channel));
    sectionvelocity[1] = 1.2;
    hydraulicradius[1] = 0.8;
    manning[0] = 40.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[1][j][k] = 1.1;
            yvel[1][j][k] = -0.05;
        }
    }
    writexcyc();
    const double tau = 9810.0 * 1.2 * 1.2 / (std::pow(0.8, 0.3333) * 40.0 * 40.0);
    const double ustar = std::sqrt(tau / 1000.0);
    const double kinenbed = tau / rhosqrtcmu;
    const double epsbed = ustar * ustar * ustar / (0.4 * 0.125);

    std::vector<std::string> lines = lines_of(read_file("xcyc"));
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            std::vector<double> row = numbers_of(lines[12 + (j - 2) * (znumber - 1) + (k - 2)]);
            ASSERT_EQ(row.size(), 4u);
            EXPECT_NEAR(row[0], 1.1, 1e-4);
            EXPECT_NEAR(row[1], -0.05, 1e-4);
            if (k == 2) {
                EXPECT_NEAR(row[2], kinenbed, 1e-6);
                EXPECT_NEAR(row[3], epsbed, 1e-4 * epsbed);
            }
            // Cell centre z' above the bed cell: k falls linearly, to k_b/2 at the surface.
            double zprime = 0.25 * (k - 2);
            EXPECT_NEAR(row[2], kinenbed * (1.0 - 0.5 * zprime / (1.0 - 0.125)), 1e-6);
        }
    }
}

// Still water before any flow computation: the estimate has no bed shear, and the profile
// still holds numbers (zeros), so that any reader can skip it.
TEST(SurfaceGrid, StillWaterProfileHoldsNumbers) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    writexcyc();
    const std::string text = read_file("xcyc");
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(numbers_of(text).size(),
              header_numbers() + 3 * static_cast<std::size_t>(xnumber) * ynumber * znumber);
}

// koosurf and xcyc of writexcyc, read back by the grid reader, give the same grid: x and y to
// the four decimals of xcyc, the levels to its five, the bed level to the six of koosurf. Also
// where grid lines are dry: their bed stands above the water, their column (xcyc) lies below it
// with the minimum depth, and both come back, so a run continued from the files goes on from
// the grid it stopped on, and a dry line still climbs back to its bed when the water rises.
TEST(SurfaceGrid, RoundTripThroughTheGridReader) {
    for (bool dry : {false, true}) {
        SCOPED_TRACE(dry ? "dry grid lines" : "every grid line wet");
        ProjectDir project;
        ASSERT_TRUE(build_moved_channel(7));
        if (dry) {
            // Every third line dry: its bed 0.3 m above the water over it.
            for (int i = 1; i <= xnumber; i++) {
                for (int j = 1 + i % 3; j <= ynumber; j += 3) {
                    zc[i][j][0] = zc[i][j][znumber] + 0.3;
                }
            }
        }
        GridCopy written = copy_grid();
        writexcyc();
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                xc[i][j] = yc[i][j] = -1.0;
                for (int k = 0; k <= znumber; k++) {
                    zc[i][j][k] = -1.0;
                }
            }
        }
        readxcyc();
        GridCopy read = copy_grid();
        ASSERT_EQ(read.z.size(), written.z.size());
        for (std::size_t n = 0; n < written.x.size(); n++) {
            EXPECT_NEAR(read.x[n], written.x[n], 1e-4) << n;
            EXPECT_NEAR(read.y[n], written.y[n], 1e-4) << n;
        }
        for (std::size_t n = 0; n < written.z.size(); n++) {
            bool bed = n % (znumber + 1) == 0;
            EXPECT_NEAR(read.z[n], written.z[n], bed ? 1e-6 : 1e-5) << n;
        }
        EXPECT_EQ(get_statustext(), "have read xcyc/koosurf ");
    }
}

struct DryReach {
    const char* name;
    const char* reach; // make_meander.py options
};

void PrintTo(const DryReach& c, std::ostream* out) {
    *out << c.name;
}

// Bed level (m) of every grid line of a five-number koordina ("i j x y z" a line).
std::map<std::pair<int, int>, double> koordina_beds(const std::string& name) {
    std::map<std::pair<int, int>, double> beds;
    std::istringstream in(read_file(name));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int i = 0;
        int j = 0;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        if (words >> i >> j >> x >> y >> z) {
            beds[{i, j}] = z;
        }
    }
    return beds;
}

class DryFloodplains : public testing::TestWithParam<DryReach> {};

// A meander at a discharge that stays in its channel: the floodplains are dry. The run leaves
// koosurf and xcyc, and a run carried on from them (F 2 XRWM, as the program advises when the
// surface has not settled) reads them and goes on. The bed of every grid line that the second
// run writes is still the surveyed one of koordina (to the 1e-6 m of koosurf, koordina gives
// four decimals): the floodplains' bed stands above their water, not at the bottom of the
// column laid under it, which is a minimum depth below the water.
TEST_P(DryFloodplains, RunCarriesOnFromItsGridFiles) {
    ProjectDir project;
    const std::string script = std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    std::filesystem::create_directory("low");
    ASSERT_EQ(run_command("python3 " + script + " " + GetParam().reach +
                          " --threads 1 --out low > low/make.txt 2>&1"),
              0);
    const auto surveyed = koordina_beds("low/koordina");
    ASSERT_FALSE(surveyed.empty());
    int X = 0;
    for (const auto& [line, bed] : surveyed) {
        X = std::max(X, line.first);
    }
    // The outlet 1.5 m over the deepest point of the last cross-section: the channel is 2.5 m
    // deep, so the water stays in it.
    double deepest = 1e30;
    for (const auto& [line, bed] : surveyed) {
        if (line.first == X) {
            deepest = std::min(deepest, bed);
        }
    }
    const std::string level = std::to_string(deepest + 1.5);
    // The ends pass the low discharge: the G 7 records again with 30 m3/s (the 11th value).
    const std::string control = read_file("low/control");
    std::vector<std::string> changes = {"-G 7", "W 1 33.0 30.0 " + level, "K 1 100 10", "F 206 1"};
    std::istringstream in(control);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> record;
        std::string word;
        while (record.size() < 14 && words >> word) {
            record.push_back(word);
        }
        if (record.size() == 14 && record[0] == "G" && record[1] == "7") {
            record[10] = "30.0";
            std::string added = "+G 7";
            for (std::size_t n = 2; n < record.size(); n++) {
                added += " " + record[n];
            }
            changes.push_back(added);
        }
    }
    write_file("low/control", changed_control(control, changes));
    ASSERT_EQ(run_noruk_batch_in("low"), 0) << read_file("low/stderr.txt");
    int dry = 0;
    for (const auto& [point, p] : read_koosurf("low/koosurf")) {
        dry += p.level < p.bed ? 1 : 0;
    }
    ASSERT_GT(dry, 0) << "the floodplains are to be dry";

    std::filesystem::create_directory("on");
    for (const char* file : {"koordina", "koosurf", "xcyc", "result", "control"}) {
        std::filesystem::copy_file(std::string("low/") + file, std::string("on/") + file);
    }
    write_file("on/control", changed_control(read_file("on/control"), {"F 2  XRWM"}));
    ASSERT_EQ(run_noruk_batch_in("on"), 0) << read_file("on/stderr.txt");
    const SurfaceGrid carried = read_koosurf("on/koosurf");
    ASSERT_EQ(carried.size(), surveyed.size());
    int stilldry = 0;
    for (const auto& [point, p] : carried) {
        EXPECT_NEAR(p.bed, surveyed.at(point), 1e-6) << point.first << " " << point.second;
        stilldry += p.level < p.bed ? 1 : 0;
    }
    EXPECT_GT(stilldry, 0);
}

// The example's bends on a reduced grid, and two flatter bends of a shorter reach on another.
const DryReach DRY_REACHES[] = {
    {"Meander", "--grid 61 15 6"},
    {"OtherMeander", "--grid 45 13 6 --bends 2 --radius 90 --bend-angle 100 --length 800"},
};

INSTANTIATE_TEST_SUITE_P(Rivers, DryFloodplains, testing::ValuesIn(DRY_REACHES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SurfaceGrid, KoosurfThatCannotBeWrittenSkipsXcyc) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    write_file("xcyc", "previous");
    std::filesystem::create_directories("koosurf/taken");
    writexcyc();
    EXPECT_EQ(get_statustext(), " cannot open file koosurf");
    EXPECT_EQ(read_file("xcyc"), "previous");
    EXPECT_EQ(writebusy, 0);
}

TEST(SurfaceGrid, XcycThatCannotBeWrittenEndsTheProcess) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    std::filesystem::create_directories("xcyc/taken");
    EXPECT_EXIT(writexcyc(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                " cannot open file xcyc");
}

// Writes that fail part-way (the file-size limit of the process) leave the previous files
// whole: a koosurf cut short is reported and xcyc is not written; an xcyc cut short ends the
// process. No temporary file is left behind.
namespace {
void write_grid_with_size_limit(rlim_t bytes) {
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    writexcyc();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
}

void expect_only(const std::vector<std::string>& names) {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}
} // namespace

TEST(SurfaceGrid, WritesFailingPartWayKeepThePreviousFiles) {
    {
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        write_file("koosurf", "previous koosurf");
        write_file("xcyc", "previous xcyc");
        write_grid_with_size_limit(1000); // koosurf needs about 1.3 kB
        EXPECT_EQ(get_statustext(), " cannot open file koosurf");
        EXPECT_EQ(read_file("koosurf"), "previous koosurf");
        EXPECT_EQ(read_file("xcyc"), "previous xcyc");
        expect_only({"koosurf", "xcyc", "boogie"});
    }
    {
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        write_file("xcyc", "previous xcyc");
        EXPECT_EXIT(write_grid_with_size_limit(3000),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    " cannot open file xcyc \\(File too large\\)"); // xcyc needs about 5 kB
        EXPECT_EQ(read_file("xcyc"), "previous xcyc");
        EXPECT_EQ(read_file("koosurf").substr(0, 2), "1 ");
        expect_only({"koosurf", "xcyc", "boogie"});
    }
}

// The koordina writer saves the grid with koosurf in free-surface mode 1; a koordina.new that
// cannot be written is reported, the previous one is kept and koosurf is not written.
TEST(SurfaceGrid, KoordinaWriterReportsAGridItCannotSave) {
    {
        ProjectDir project;
        ASSERT_TRUE(build_moved_channel(5));
        surfacemode = 1;
        writekoordina();
        ASSERT_TRUE(writekoosurf()); // the same layout as the results writer's koosurf
        const std::string ours = read_file("koosurf");
        std::filesystem::remove("koosurf");
        writekoordina();
        EXPECT_EQ(read_file("koosurf"), ours);
    }
    {
        ProjectDir project;
        ASSERT_TRUE(build_moved_channel(5));
        surfacemode = 1;
        std::filesystem::create_directories("koordina.new/taken");
        writekoordina();
        EXPECT_EQ(get_statustext(), "cannot open file 'koordina.new' ");
        EXPECT_NE(read_file("boogie").find("cannot open file 'koordina.new' (Is a directory)\n"),
                  std::string::npos);
        EXPECT_FALSE(file_exists("koosurf"));
        expect_only({"koordina.new", "boogie"});
    }
}
