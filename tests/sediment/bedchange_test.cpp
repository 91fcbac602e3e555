// Bed-level update and grid move: column bed changes spread to the grid points, the grid laid
// again, the slope and smoothing steps, the pressure shift, loggfil and the metric rebuild.
#include "bedgrid.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "sediment/sediment.h"
#include "setup/gridservices.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bed change of every column, m.
void set_changes(const std::function<double(int, int)>& change) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            BedMoveSize[0][i][j] = 0.0;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            BedMoveSize[0][i][j] = change(i, j);
        }
    }
}

// A grid ready for a bed update: all cells fluid, the minimum depth given, and the quasi-steady
// method's log switched off (transient method, no free-surface pressure shift).
void ready(double depth = 0.01) {
    fluid_cells();
    mindepth = depth;
    SedMethod = 1;
}

// Every grid column runs from level 1 on its bed (or the minimum depth below the top) to its
// unchanged top, its levels in the proportions they had.
void expect_columns_laid(const GridLevels& before) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double* z = zc[i][j];
            const double* old = before[i][j].data();
            const double top = old[znumber];
            ASSERT_EQ(z[znumber], top);
            const double height = std::max(top - z[0], mindepth);
            EXPECT_NEAR(z[1], top - height, 1e-12) << i << " " << j;
            for (int k = 2; k < znumber; k++) {
                const double share = (top - old[k]) / (top - old[1]);
                EXPECT_NEAR(top - z[k], share * height, 1e-12) << i << " " << j << " " << k;
            }
        }
    }
}

} // namespace

// With equal plan areas and every neighbour fluid each corner takes a quarter of a column's
// change; an interior grid point whose four columns all change by V moves by V.
TEST(BedChange, EqualAreasShareInQuarters) {
    ASSERT_TRUE(build_channel(straight_channel()));
    ready();
    set_changes([](int i, int j) { return i == 3 && j == 3 ? 0.2 : 0.0; });
    GridLevels before = grid_levels();
    bedchange();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const bool corner = (i == 2 || i == 3) && (j == 2 || j == 3);
            EXPECT_NEAR(zc[i][j][0] - before[i][j][0], corner ? 0.05 : 0.0, 1e-12);
            EXPECT_NEAR(bedlevels[1][i][j], corner ? 0.05 : 0.0, 1e-12);
        }
    }
    expect_columns_laid(before);

    before = grid_levels();
    set_changes([](int, int) { return -0.1; });
    bedchange();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(zc[i][j][0] - before[i][j][0], -0.1, 1e-12) << i << " " << j;
        }
    }
    expect_columns_laid(before);
}

// On any grid the corner changes keep the bed volume of the column changes, sum of A V, and
// a column with no change still has its corners laid again.
TEST(BedChange, KeepsTheBedVolume) {
    for (Channel channel : {straight_channel(), skewed_channel()}) {
        channel.unevenlayers = true;
        ASSERT_TRUE(build_channel(channel));
        ready();
        set_changes([](int i, int j) { return 0.01 * std::sin(1.7 * i) * std::cos(2.3 * j); });
        // Grid levels off their bed show that every column is laid again.
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                zc[i][j][1] += 0.001;
            }
        }
        double columns = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                columns += planarea[i][j] * BedMoveSize[0][i][j];
            }
        }
        const GridLevels before = grid_levels();
        bedchange();
        EXPECT_NEAR(bed_volume_change(before), columns, 1e-12);
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                EXPECT_NEAR(zc[i][j][1], zc[i][j][0], 1e-12);
            }
        }
    }
}

// A column at the edge of the grid or beside a blocked column gives a larger share to the
// corners it shares with fewer counting columns.
TEST(BedChange, FewerNeighboursGiveLargerShares) {
    ASSERT_TRUE(build_channel(straight_channel()));
    ready();
    celltype[4][3][2] = 0;
    set_changes([](int i, int j) { return (i == 2 && j == 2) || (i == 3 && j == 3) ? 0.12 : 0.0; });
    const GridLevels before = grid_levels();
    bedchange();
    auto change = [&before](int i, int j) { return zc[i][j][0] - before[i][j][0]; };
    // Corner column (2, 2): its grid corner (1, 1) is its own, the edge corners have two columns.
    EXPECT_NEAR(change(1, 1), 0.12, 1e-12);
    EXPECT_NEAR(change(1, 2), 0.06, 1e-12);
    EXPECT_NEAR(change(2, 1), 0.06, 1e-12);
    // Column (3, 3) beside the blocked column (4, 3): its corners (3, 2) and (3, 3) have three
    // counting columns; (2, 2) takes a quarter from each of the two columns.
    EXPECT_NEAR(change(3, 3), 0.04, 1e-12);
    EXPECT_NEAR(change(3, 2), 0.04, 1e-12);
    EXPECT_NEAR(change(2, 3), 0.03, 1e-12);
    EXPECT_NEAR(change(2, 2), 0.03 + 0.03, 1e-12);
}

// The corner weightings of F 155: equal parts of the total, a quarter each, or the downstream
// corners weighted up; the weights add up to the sum of the shares, so the volume stays.
TEST(BedChange, CornerWeightings) {
    struct Case {
        int weighting;
        double downstream; // change of each downstream corner of column (3, 3), m
        double upstream;
    };
    // Flow along +x: the corners on cross-section 3 lie downstream of the column centre, at the
    // cosine 2 / sqrt(2^2 + 0.5^2) of the flow direction.
    const double cosine = 2.0 / std::hypot(2.0, 0.5);
    const double biased = 0.2 * (1.0 + cosine) / (2.0 * (1.0 + cosine) + 2.0);
    const Case cases[] = {{0, 0.05, 0.05},
                          {1, 0.05, 0.05},
                          {2, 0.05, 0.05},
                          {3, biased, 0.2 / (2.0 * (1.0 + cosine) + 2.0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "F 155 " << c.weighting);
        ASSERT_TRUE(build_channel(straight_channel()));
        ready();
        F155int1 = c.weighting;
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                xvel[i][j][2] = 1.0;
            }
        }
        set_changes([](int i, int j) { return i == 3 && j == 3 ? 0.2 : 0.0; });
        const GridLevels before = grid_levels();
        bedchange();
        EXPECT_NEAR(zc[3][3][0] - before[3][3][0], c.downstream, 1e-12);
        EXPECT_NEAR(zc[3][2][0] - before[3][2][0], c.downstream, 1e-12);
        EXPECT_NEAR(zc[2][3][0] - before[2][3][0], c.upstream, 1e-12);
        EXPECT_NEAR(zc[2][2][0] - before[2][2][0], c.upstream, 1e-12);
        EXPECT_NEAR(bed_volume_change(before), 0.2 * planarea[3][3], 1e-12);
    }
}

// A deposit reaches no grid point closer than the minimum depth to the surface: a full corner
// stays, the others take more up to their room; with every corner full the rest is lost, or
// spread equally beyond the limit with F 155 second value 1, or with G 13 blocks applied whole.
TEST(BedChange, DepositLimitedByTheMinimumDepth) {
    struct Case {
        const char* name;
        int spread;       // F 155 second value
        int blocks;       // G 13 records
        double room;      // m above the minimum depth at corner (3, 3)
        double change;    // column change, m
        double corner[4]; // expected changes of (3, 3), (3, 2), (2, 2), (2, 3)
    };
    const Case cases[] = {
        {"one corner full", 0, 0, 0.0, 0.2, {0.0, 0.2 / 3, 0.2 / 3, 0.2 / 3}},
        {"every corner limited, rest lost", 0, 0, 0.0, 3.6, {0.0, 0.99, 0.99, 0.99}},
        {"rest spread beyond the limit",
         1,
         0,
         0.0,
         3.6,
         {0.0 + 0.25 * (3.6 - 2.97), 0.99 + 0.25 * (3.6 - 2.97), 0.99 + 0.25 * (3.6 - 2.97),
          0.99 + 0.25 * (3.6 - 2.97)}},
        {"blocks: no limit", 0, 1, 0.0, 0.2, {0.05, 0.05, 0.05, 0.05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(build_channel(straight_channel()));
        ready();
        F155int2 = c.spread;
        OutblockNo = c.blocks;
        // Corner (3, 3) already has only the minimum depth above its bed.
        zc[3][3][0] = zc[3][3][znumber] - mindepth - c.room;
        relaycolumn(3, 3, znumber);
        set_changes([&c](int i, int j) { return i == 3 && j == 3 ? c.change : 0.0; });
        const GridLevels before = grid_levels();
        bedchange();
        const int ci[4] = {3, 3, 2, 2};
        const int cj[4] = {3, 2, 2, 3};
        for (int n = 0; n < 4; n++) {
            EXPECT_NEAR(zc[ci[n]][cj[n]][0] - before[ci[n]][cj[n]][0], c.corner[n], 1e-9)
                << ci[n] << " " << cj[n];
        }
    }
}

// Erosion stops at the fixed bed: a corner that reaches it stays there and the others take
// more; when the four corners cannot take the change the log receives the rest and the four
// corners, the run goes on with the part that fitted.
TEST(BedChange, ErosionStopsAtTheFixedBed) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    ready();
    bedlevels[3][3][3] = zc[3][3][0] - 0.01;
    for (int i = 2; i <= 3; i++) {
        for (int j = 2; j <= 3; j++) {
            if (i != 3 || j != 3) {
                bedlevels[3][i][j] = zc[i][j][0] - 0.1;
            }
        }
    }
    const GridLevels before = grid_levels();
    set_changes([](int i, int j) { return i == 3 && j == 3 ? -0.2 : 0.0; });
    bedchange();
    EXPECT_NEAR(zc[3][3][0], bedlevels[3][3][3], 1e-12);
    for (int n = 0; n < 3; n++) {
        const int i = n == 2 ? 3 : 2;
        const int j = n == 1 ? 3 : 2;
        EXPECT_NEAR(zc[i][j][0] - before[i][j][0], -(0.2 - 0.01) / 3.0, 1e-9) << i << " " << j;
    }
    EXPECT_FALSE(file_exists(LOGFILE) &&
                 read_file(LOGFILE).find("Error in bed change") != std::string::npos);
    EXPECT_NEAR(bed_volume_change(before), -0.2 * planarea[3][3], 1e-9);

    // Column (4, 4) asks for 0.5 m from corners that hold 0.05 m each.
    for (int i = 3; i <= 4; i++) {
        for (int j = 3; j <= 4; j++) {
            bedlevels[3][i][j] = zc[i][j][0] - 0.05;
        }
    }
    set_changes([](int i, int j) { return i == 4 && j == 4 ? -0.5 : 0.0; });
    bedchange();
    std::string expected = "Error in bed change, i,j,rest = 4 4 -0.300000\n";
    for (int n = 0; n < 4; n++) {
        expected += "move, factor, minmove = -0.050000 0.250000 0.050000\n";
    }
    EXPECT_NE(read_file(LOGFILE).find(expected), std::string::npos) << read_file(LOGFILE);
    for (int i = 3; i <= 4; i++) {
        for (int j = 3; j <= 4; j++) {
            EXPECT_NEAR(zc[i][j][0], bedlevels[3][i][j], 1e-12);
        }
    }
}

// The log of the erosion rest cannot be opened: the status line tells it and the run ends
// with -3.
TEST(BedChange, ErosionLogThatCannotBeOpenedEndsTheRun) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    ready();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            bedlevels[3][i][j] = zc[i][j][0];
        }
    }
    set_changes([](int i, int j) { return i == 3 && j == 3 ? -0.1 : 0.0; });
    std::remove(LOGFILE);
    ASSERT_EQ(::mkdir(LOGFILE, 0755), 0); // a directory cannot be opened for appending
    EXPECT_EXIT(bedchange(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                LOG_OPEN_ERROR);
}

// Without F 242 iterations nothing is spread: a deposit stays (or is spread equally with F 155
// second value 1), an erosion is logged as a rest.
TEST(BedChange, NoIterations) {
    ProjectDir project;
    for (int spread : {0, 1}) {
        ASSERT_TRUE(build_channel(straight_channel()));
        ready();
        F242int = 0;
        F155int2 = spread;
        set_changes([](int i, int j) { return i == 3 && j == 3 ? 0.2 : 0.0; });
        const GridLevels before = grid_levels();
        bedchange();
        EXPECT_NEAR(zc[2][2][0] - before[2][2][0], spread == 1 ? 0.05 : 0.0, 1e-12);
    }
    set_changes([](int i, int j) { return i == 3 && j == 3 ? -0.2 : 0.0; });
    bedchange();
    EXPECT_NE(read_file(LOGFILE).find("Error in bed change, i,j,rest = 3 3 -0.200000\n"),
              std::string::npos);
}

// A negative F 151 minimum depth becomes 3 % of the mean half cell length along the middle
// grid line at the first update, for the rest of the run; 0 stays 0 and admits deposits up to
// the surface.
TEST(BedChange, MinimumDepth) {
    ASSERT_TRUE(build_channel(skewed_channel()));
    ready(-1.0);
    set_changes([](int, int) { return 0.0; });
    double length = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        length += halfdx[i][ynumber / 2 + 1][znumber];
    }
    bedchange();
    EXPECT_DOUBLE_EQ(mindepth, 0.03 * length / xnumber);

    // With 0 a corner 3 cm below the surface takes a deposit up to the surface.
    ready(0.0);
    zc[3][3][0] = zc[3][3][znumber] - 0.03;
    relaycolumn(3, 3, znumber);
    set_changes([](int i, int j) { return i == 3 && j == 3 ? 0.2 : 0.0; });
    const GridLevels before = grid_levels();
    bedchange();
    EXPECT_NEAR(zc[3][3][0], zc[3][3][znumber], 1e-12);
    EXPECT_NEAR(zc[2][2][0] - before[2][2][0], (0.2 - 0.03) / 3.0, 1e-9);
    EXPECT_EQ(mindepth, 0.0);
}

// After the update the metric describes the moved grid: a deposit V everywhere leaves every
// column V shallower.
TEST(BedChange, MetricFollowsTheMovedGrid) {
    ASSERT_TRUE(build_channel(skewed_channel()));
    ready();
    set_changes([](int, int) { return 0.25; });
    bedchange();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double half = 0.0;
            for (int k = 2; k <= znumber; k++) {
                half += halfdz[i][j][k];
            }
            EXPECT_NEAR(2.0 * half, 1.0 - 0.25, 1e-12) << i << " " << j;
        }
    }
}

// The slope step and the smoothing run inside the update, the slope step first.
TEST(BedChange, SlopeStepAndSmoothingRun) {
    // Bank failure of a deposit steeper than the angle of repose: the mound slumps until no
    // pair of neighbouring grid points is steeper than 0.1, the deposit's volume kept.
    ASSERT_TRUE(build_channel(straight_channel()));
    ready();
    slideoption2 = 1;
    slidefactor = 0.1;
    set_changes([](int i, int j) { return i == 3 && j == 3 ? 0.4 : 0.0; });
    GridLevels before = grid_levels();
    bedchange();
    EXPECT_NEAR(bed_volume_change(before), 0.4 * planarea[3][3], 1e-12);
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (const auto& [p, q] : {std::pair{i - 1, j}, std::pair{i, j - 1}}) {
                if (p >= 1 && q >= 1) {
                    const double length = std::hypot(xc[i][j] - xc[p][q], yc[i][j] - yc[p][q]);
                    EXPECT_LE(std::fabs(zc[i][j][0] - zc[p][q][0]), 0.1 * length + 1e-9);
                }
            }
        }
    }

    // Smoothing of a raised point: its height spreads to its neighbours.
    ASSERT_TRUE(build_channel(straight_channel()));
    ready();
    slideoption2 = 0;
    F144switch = 1;
    F144value = 1.0;
    timestep = 1.0;
    set_changes([](int i, int j) { return i == 3 && j == 3 ? 0.4 : 0.0; });
    before = grid_levels();
    bedchange();
    EXPECT_LT(zc[3][3][0] - before[3][3][0], 0.1);
    EXPECT_GT(zc[4][3][0] - before[4][3][0], 0.0);
    EXPECT_NEAR(bed_volume_change(before), 0.4 * planarea[3][3], 1e-12);
}

namespace {

// Level of the centre of cell (i, j, k), the mean of its eight corners, m.
double centre_of(int i, int j, int k) {
    double sum = 0.0;
    for (int p = i - 1; p <= i; p++) {
        for (int q = j - 1; q <= j; q++) {
            sum += zc[p][q][k] + zc[p][q][k - 1];
        }
    }
    return sum / 8.0;
}

// Level of the four corners of column (i, j) at grid level k, averaged, m.
double column_mean(int i, int j, int k) {
    return 0.25 * (zc[i][j][k] + zc[i - 1][j][k] + zc[i][j - 1][k] + zc[i - 1][j - 1][k]);
}

// A departure from the hydrostatic pressure that differs from cell to cell, N/m2.
double departure(int i, int j, int k) {
    return 7.0 * i - 3.0 * j + 11.0 * k;
}

} // namespace

// Under the level by continuity the bed moves under a surface that stays: each 3D cell keeps
// its departure from the hydrostatic pressure of the water above its centre, which the move
// has deepened over a scour and thinned over a deposit, in every column (the banks and the
// outflow end too) and in both time loops; the depth-averaged pressure of a column, rho g h,
// takes its new depth. With the level held (F 36 0) the pressure is left as it was. Each
// column changes differently, scour upstream and deposit downstream, so that every centre
// moves by its own share of its corners' changes.
TEST(BedChange, PressureFollowsTheWaterOverTheMovedBed) {
    struct Run {
        int method, surface, depthaveraged;
    };
    for (const Run run : {Run{1, 1, 0}, Run{2, 1, 0}, Run{1, 0, 0}, Run{1, 1, 1}, Run{2, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "F 37 " << run.method << ", F 36 " << run.surface
                                        << (run.depthaveraged ? ", depth-averaged" : ""));
        Channel channel = straight_channel();
        channel.unevenlayers = true;
        ASSERT_TRUE(build_channel(channel));
        ready();
        SedMethod = run.method;
        surfacemode = run.surface;
        twodim = run.depthaveraged;
        set_changes([](int i, int j) { return 0.02 * (i - 3.5) + 0.004 * j * (i % 2 ? 1 : -1); });
        std::vector<double> surface((xnumber + 2) * (ynumber + 2));
        auto at = [](int i, int j) { return static_cast<std::size_t>(i * (ynumber + 2) + j); };
        std::vector<double> before(surface.size() * (znumber + 2));
        auto cell = [&](int i, int j, int k) { return at(i, j) * (znumber + 2) + k; };
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                surface[at(i, j)] = column_mean(i, j, znumber);
                pressure[i][j][0] =
                    1000.0 * 9.81 * (surface[at(i, j)] - column_mean(i, j, 0)) + departure(i, j, 0);
                for (int k = 2; k <= znumber; k++) {
                    pressure[i][j][k] = 1000.0 * 9.81 * (surface[at(i, j)] - centre_of(i, j, k)) +
                                        departure(i, j, k);
                    before[cell(i, j, k)] = pressure[i][j][k];
                }
                before[cell(i, j, 0)] = pressure[i][j][0];
            }
        }
        bedchange();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                // The surface stays where it was.
                ASSERT_NEAR(column_mean(i, j, znumber), surface[at(i, j)], 1e-12);
                const bool follows = run.surface == 1;
                const double column =
                    1000.0 * 9.81 * (surface[at(i, j)] - column_mean(i, j, 0)) + departure(i, j, 0);
                EXPECT_NEAR(pressure[i][j][0],
                            follows && run.depthaveraged ? column : before[cell(i, j, 0)], 1e-7)
                    << i << " " << j;
                for (int k = 2; k <= znumber; k++) {
                    const double water = 1000.0 * 9.81 * (surface[at(i, j)] - centre_of(i, j, k)) +
                                         departure(i, j, k);
                    EXPECT_NEAR(pressure[i][j][k],
                                follows && !run.depthaveraged ? water : before[cell(i, j, k)], 1e-7)
                        << i << " " << j << " " << k;
                }
            }
        }
    }
}

// A column filled up to the surface (minimum depth 0) holds no water: the next update of a
// transient free-surface run shifts no pressure there instead of dividing by its zero depth.
TEST(BedChange, PressureOfAColumnWithoutWater) {
    ASSERT_TRUE(build_channel(straight_channel()));
    ready(0.0);
    surfacemode = 1;
    set_changes([](int, int) { return 5.0; });
    bedchange();
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                pressure[i][j][k] = 100.0;
            }
        }
    }
    set_changes([](int, int) { return 0.1; });
    bedchange();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(pressure[i][j][k], 100.0) << i << " " << j << " " << k;
            }
        }
    }
}

// The quasi-steady method appends one block per update to loggfil: "T  " with the time, one
// record per column, two empty lines; read back as loggfil.pre it gives the same changes,
// fractions and time.
TEST(BedChange, LoggfilReadsBack) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.nsizes = 2;
    ASSERT_TRUE(build_channel(channel));
    ready();
    SedMethod = 0;
    simtime = 3725.5;
    auto change = [](int i, int j) { return 0.001 * i - 0.0007 * j; };
    set_changes(change);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            BSedDistrib[1][i][j] = 0.1 * j;
            BSedDistrib[2][i][j] = 1.0 - 0.1 * j;
        }
    }
    bedchange();
    const std::string block = read_file("loggfil");
    EXPECT_EQ(block.rfind("T  3725.500000 seconds\n\na    2    2  0.000600 0.200 0.800 \n", 0), 0u);
    EXPECT_EQ(block.substr(block.size() - 3), "\n\n\n");
    EXPECT_EQ(lines_of(block).size(), 2u + (xnumber - 1) * (ynumber - 1) + 2u);
    bedchange();
    EXPECT_EQ(read_file("loggfil"), block + block);

    ASSERT_EQ(std::rename("loggfil", "loggfil.pre"), 0);
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int n = 0; n <= nsizes; n++) {
                BedMoveSize[n][i][j] = 0.0;
                BSedDistrib[n][i][j] = 0.0;
            }
        }
    }
    simtime = 0.0;
    readloggfil();
    EXPECT_DOUBLE_EQ(simtime, 3725.5);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(BedMoveSize[0][i][j], change(i, j), 5e-7);
            EXPECT_NEAR(BSedDistrib[1][i][j], 0.1 * j, 5e-4);
            EXPECT_NEAR(BSedDistrib[2][i][j], 1.0 - 0.1 * j, 5e-4);
        }
    }
}

// A loggfil that cannot be opened: the status line names it; the bed has moved all the same,
// so the metric is rebuilt as in a step whose record could be written.
TEST(BedChange, LoggfilThatCannotBeOpened) {
    auto step = [](bool blocked) {
        ProjectDir project;
        EXPECT_TRUE(build_channel(straight_channel()));
        ready();
        SedMethod = 0;
        if (blocked) {
            EXPECT_EQ(::mkdir("loggfil", 0755), 0);
        }
        set_changes([](int, int) { return 0.25; });
        const double halfheight = halfdz[3][3][2];
        const double bed = zc[3][3][0];
        bedchange();
        EXPECT_NEAR(zc[3][3][0], bed + 0.25, 1e-12);
        EXPECT_NE(halfdz[3][3][2], halfheight);
        if (blocked) {
            EXPECT_EQ(get_statustext(), "cannot open file 'loggfil' ");
        }
        return halfdz[3][3][2];
    };
    const double logged = step(false);
    EXPECT_EQ(step(true), logged);
}

// A step whose bed change or logged fraction is no number (a diverged step) is a numerical
// failure: the log names the column, abortflag is set, and neither the grid nor loggfil takes
// anything of it. "nan" in loggfil would hold a record letter a and spoil the file for the run
// that reads it back; the blocks of earlier steps stay as they were.
TEST(BedChange, NonFiniteStepLeavesBedAndLoggfil) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double change;   // of column (4, 3), m
        double fraction; // of size 1 in column (4, 3)
        std::string log; // what the log line says of it
    };
    const Case cases[] = {
        {"change no number", std::nan(""), 0.5, "i,j = 4 3: the bed-level change is nan"},
        {"change infinite", infinity, 0.5, "i,j = 4 3: the bed-level change is inf"},
        {"change minus infinite", -infinity, 0.5, "i,j = 4 3: the bed-level change is -inf"},
        {"fraction no number", 0.1, std::nan(""), "i,j = 4 3: the fraction of size 1 is nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        ready();
        SedMethod = 0;
        abortflag = 0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                BSedDistrib[1][i][j] = 0.5;
            }
        }
        set_changes([](int, int) { return 0.05; });
        bedchange();
        const std::string earlier = read_file("loggfil");
        const double halfheight = halfdz[3][3][2];
        set_changes([&](int i, int j) { return i == 4 && j == 3 ? c.change : 0.1; });
        BSedDistrib[1][4][3] = c.fraction;
        const GridLevels before = grid_levels();
        const double accumulated = bedlevels[1][4][3];
        bedchange();
        EXPECT_EQ(grid_levels(), before);
        EXPECT_EQ(bedlevels[1][4][3], accumulated);
        EXPECT_EQ(halfdz[3][3][2], halfheight);
        EXPECT_EQ(read_file("loggfil"), earlier);
        EXPECT_EQ(abortflag, 1);
        EXPECT_EQ(get_statustext(), "Error in bed change");
        EXPECT_NE(read_file(LOGFILE).find("Error in bed change, " + c.log), std::string::npos)
            << read_file(LOGFILE);
    }
}
