/*
 * Helpers for the tests that set a G 13 box over a meander. box_record formats the control change,
 * meander_converges runs the meander and checks its exit status and log, and advised_relaxation
 * takes a K 3 set out of a stalled run's error text. The flux helpers work on koosurf points:
 * wet_segment gives one segment's length and wet area along a grid line. line_flow and open_area
 * sum it over a line, and head_taken compares lines between two grids. iface_area turns a segment
 * into a depth-scaled normal for carried_along_i.
 */
#include "support/meanderbox.h"

#include "common/constants.h"
#include "support/project.h"

#include <array>
#include <cmath>
#include <regex>
#include <sstream>
#include <vector>

// For example, box_record(1, 3, 5, 2, 4, 2, 6) gives "+G 13 1 3 5 2 4 2 6".
std::string box_record(int type, int i1, int i2, int j1, int j2, int k1, int k2) {
    std::string record = "+G 13";
    for (const int value : {type, i1, i2, j1, j2, k1, k2}) {
        record += " " + std::to_string(value);
    }
    return record;
}

testing::AssertionResult meander_converges(const std::string& directory, const std::string& grid,
                                           const std::string& bends,
                                           const std::vector<std::string>& changes) {
    const int status = converge_meander(directory, grid, bends, changes);
    // Read before any check, so that either failure carries the run's standard error.
    const std::string error = read_file(directory + "/stderr.txt");
    if (status != 0) {
        return testing::AssertionFailure() << "exit status " << status << "\n" << error;
    }
    if (read_file(directory + "/boogie").find("Solution converged") == std::string::npos) {
        return testing::AssertionFailure() << "no \"Solution converged\" in the log\n" << error;
    }
    return testing::AssertionSuccess();
}

namespace {

// Length (m) and wet area (m2) of the segment of grid line m from point j - 1 to point j.
std::array<double, 2> wet_segment(const SurfaceGrid& grid, int m, int j) {
    const SurfacePoint& a = grid.at({m, j - 1});
    const SurfacePoint& b = grid.at({m, j});
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // Length times the mean depth of the two points, e.g. a 2 m segment with depths 0.4 and 0.6 m
    // gives 1 m2.
    return {length, length * 0.5 * ((a.level - a.bed) + (b.level - b.bed))};
}

} // namespace

LineFlow line_flow(const SurfaceGrid& grid, int m, double discharge) {
    double area = 0.0;
    double width = 0.0;
    double levelwidth = 0.0;
    // Walks from point 2 until the first missing point, so a grid line's points must be numbered
    // from 1 without gaps.
    for (int j = 2; grid.count({m, j}) != 0; j++) {
        const auto [length, wet] = wet_segment(grid, m, j);
        area += wet;
        width += length;
        levelwidth += length * 0.5 * (grid.at({m, j - 1}).level + grid.at({m, j}).level);
    }
    const double velocity = discharge / area;
    // Each segment's mean level is weighted by its length.
    const double level = levelwidth / width;
    // For example, 2 m3/s over 4 m2 gives 0.5 m/s and a velocity head of about 0.0127 m.
    return {area, level, level + velocity * velocity / (2.0 * GRAVITY)};
}

double head_taken(const SurfaceGrid& with, const SurfaceGrid& without, int above, int below,
                  double discharge) {
    // Each grid's energy-head fall over the stretch; the difference leaves the part due to the
    // obstacle.
    return (line_flow(with, above, discharge).head - line_flow(with, below, discharge).head) -
           (line_flow(without, above, discharge).head - line_flow(without, below, discharge).head);
}

double open_area(const SurfaceGrid& grid, int m, int j1, int j2) {
    double area = 0.0;
    for (int j = 2; grid.count({m, j}) != 0; j++) {
        // Segment j runs from point j - 1 to point j, so j1 = 2 and j2 = 3 drop the segments 1-2
        // and 2-3.
        if (j < j1 || j > j2) {
            area += wet_segment(grid, m, j)[1];
        }
    }
    return area;
}

void expect_sections_carry(const ResultFile& result, double discharge, double share) {
    for (int i = 1; i < result.xnumber; i++) {
        EXPECT_NEAR(section_discharge(result, i), discharge, share * discharge)
            << "cross-section " << i;
    }
}

std::array<double, 2> iface_area(const SurfaceGrid& grid, int m, int j, double share) {
    const SurfacePoint& a = grid.at({m, j - 1});
    const SurfacePoint& b = grid.at({m, j});
    const SurfacePoint& ahead = grid.at({m + 1, j});
    // The segment from a to b turned a quarter turn, with a length equal to the segment's. It is
    // flipped when it points away from the next grid line, seen from b.
    double nx = b.y - a.y;
    double ny = a.x - b.x;
    if (nx * (ahead.x - b.x) + ny * (ahead.y - b.y) < 0.0) {
        nx = -nx;
        ny = -ny;
    }
    const double depth = 0.5 * ((a.level - a.bed) + (b.level - b.bed));
    return {nx * depth * share, ny * depth * share};
}

double carried_along_i(const SurfaceGrid& grid, const ResultFile& result, int i, int j, int k,
                       double share) {
    const std::array<double, 2> up = iface_area(grid, i - 1, j, share);
    const std::array<double, 2> down = iface_area(grid, i, j, share);
    // Density times the velocity's (u, v) dotted with the mean of the upstream and downstream area
    // vectors.
    return WATER_DENSITY * 0.5 *
           ((up[0] + down[0]) * result.at(i, j, k, RES_U) +
            (up[1] + down[1]) * result.at(i, j, k, RES_V));
}

std::string advised_relaxation(const std::string& error, const std::string& current) {
    std::smatch found;
    // A remedy that names a whole K 3 of six numbers is returned as written.
    if (std::regex_search(error, found, std::regex(R"(K 3(?: [0-9.]+){6})"))) {
        return found.str();
    }
    if (std::regex_search(
            error, found,
            std::regex(R"(value ([1-6]) of K 3, now [0-9.]+; ([0-9.]+) for a river)"))) {
        // Skips the leading "K 3 " of the run's own line and keeps its six values as words.
        std::istringstream in(current.substr(4));
        std::vector<std::string> values(6);
        for (std::string& value : values) {
            in >> value;
        }
        // The named position (1..6) takes the advised value, e.g. "value 2 of K 3, now 0.7; 0.5
        // for a river" turns "K 3 0.5 0.7 0.3 0.3 0.3 0.3" into "K 3 0.5 0.5 0.3 0.3 0.3 0.3".
        values[std::stoi(found[1].str()) - 1] = found[2].str();
        std::string changed = "K 3";
        for (const std::string& value : values) {
            changed += " " + value;
        }
        return changed;
    }
    return "";
}
