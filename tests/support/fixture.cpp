#include "support/fixture.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/timeseries.h"
#include "setup/setup.h"

#include <gtest/gtest.h>

#include "support/project.h"

#include <string>
#include <vector>

Channel straight_channel() {
    return Channel{};
}

Channel skewed_channel() {
    Channel channel;
    channel.bedslope = 0.01;
    channel.skew = 0.5;
    channel.unevenlayers = true;
    return channel;
}

Channel branched_channel(int branchjoint) {
    Channel channel;
    channel.xnumber = 12;
    channel.length = 8.0;
    channel.bedslope = 0.01;
    channel.unevenlayers = true;
    channel.branchsections = 3;
    channel.branchjoint = branchjoint;
    return channel;
}

namespace {
int main_sections(const Channel& channel) {
    return channel.xnumber - channel.branchsections;
}

double main_x(const Channel& channel, int i, double y) {
    return (i - 1) * channel.length / (main_sections(channel) - 1) + channel.skew * y;
}

double main_y(const Channel& channel, int j) {
    return (j - 1) * channel.width / (channel.ynumber - 1);
}

// Grid line of the main channel's side that point j of the side channel's cross-sections
// stands in front of: the joint's seam cell j has its back corners at the lines for j-1 and j.
int side_section(const Channel& channel, int j) {
    return channel.branchjoint > 0 ? channel.branchjoint + j - 2
                                   : -channel.branchjoint + channel.ynumber - j - 1;
}

bool in_branch(const Channel& channel, int i) {
    return channel.branchsections > 0 && i > main_sections(channel);
}
} // namespace

double channel_x(const Channel& channel, int i, int j) {
    if (in_branch(channel, i)) {
        const int sidej = channel.branchjoint > 0 ? 1 : channel.ynumber;
        return main_x(channel, side_section(channel, j), main_y(channel, sidej));
    }
    return main_x(channel, i, channel_y(channel, i, j));
}

double channel_y(const Channel& channel, int i, int j) {
    if (in_branch(channel, i)) {
        const double away = (i - main_sections(channel)) * channel.branchspacing;
        return channel.branchjoint > 0 ? -away : channel.width + away;
    }
    return main_y(channel, j);
}

double channel_bed(const Channel& channel, int i, int j) {
    return -channel.bedslope * channel_x(channel, i, j);
}

namespace {
// Percent of the depth at grid line k = 1..znumber: even steps, or layers growing by 1.5 from
// the bed upwards.
void set_distribution(const Channel& channel) {
    const int layers = channel.znumber - 1;
    const double growth = channel.unevenlayers ? 1.5 : 1.0;
    double total = 0.0;
    double thickness = 1.0;
    for (int k = 1; k <= layers; k++) {
        total += thickness;
        thickness *= growth;
    }
    zdistribution[1] = 0.0;
    double level = 0.0;
    thickness = 1.0;
    for (int k = 2; k <= channel.znumber; k++) {
        level += thickness;
        thickness *= growth;
        zdistribution[k] = 100.0 * level / total;
    }
    zdistribution[channel.znumber] = 100.0;
}
} // namespace

bool build_channel(const Channel& channel) {
    // A channel is a project of its own, as the batch driver's start makes one: the arrays of
    // an earlier channel in the process (and the sizes they were built with) are let go, so
    // that a larger grid is allocated afresh instead of being refused as grown, and no value
    // an earlier computation left in them carries into this one; nor do the run's flags,
    // counters and notices.
    clear_project_state();
    clearpointers();
    ngeodata = 0; // no terrain points loaded, as the control-file reader leaves them
    control_defaults();
    xnumber = channel.xnumber;
    ynumber = channel.ynumber;
    znumber = channel.znumber;
    nsizes = channel.nsizes;
    set_distribution(channel);
    waterlevel = channel_bed(channel, main_sections(channel), 1) + channel.depth;
    const bool branched = channel.branchsections > 0;
    if (branched) {
        MBNo = 1;
        MBfirst[1] = main_sections(channel);
        MBsecond[1] = channel.branchjoint;
    }
    if (channel.parameters) {
        channel.parameters();
    }
    if (initial_arrays() != 0) {
        ADD_FAILURE() << "the field arrays of the channel could not be allocated";
        return false;
    }
    // Every column wet, as the initial-flow routines leave a grid without a G 2 rectangle.
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            xc[i][j] = channel_x(channel, i, j);
            yc[i][j] = channel_y(channel, i, j);
            const double bed = channel_bed(channel, i, j);
            for (int k = 1; k <= znumber; k++) {
                zc[i][j][k] = bed + zdistribution[k] / 100.0 * channel.depth;
            }
            zc[i][j][0] = bed;
            bedlevels[0][i][j] = bed;
            bedlevels[3][i][j] = bed - 10000.0;
            for (int k = 0; k <= znumber; k++) {
                xc3d[i][j][k] = xc[i][j];
                yc3d[i][j][k] = yc[i][j];
            }
        }
    }
    if (branched) {
        mbsectionflag[MBfirst[1]] = 1;
    }
    metric();
    if (branched) {
        multiblock_init();
    }
    multiblock_setup();
    return true;
}

void write_flat_koordina(int xnumber, int ynumber) {
    std::string lines;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            lines += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(2 * i) +
                     " " + std::to_string(j) + " 0.0\n";
        }
    }
    write_file("koordina", lines);
}

void lay_hydrograph_after_quality_rows(bool qualityfirst) {
    struct Row {
        char letter;
        double time;   // s
        double inflow; // m3/s; an M row gives none
    };
    std::vector<Row> rows = {{'I', 100.0, 1.5}, {'I', 200.0, 3.0}};
    if (qualityfirst) {
        rows.insert(rows.begin(), {{'M', 0.0, 0.0}, {'M', 40.0, 0.0}});
    }
    ntimei = static_cast<int>(rows.size());
    series_forget_rows();
    for (int n = 0; n < ntimei; n++) {
        timeitime[n] = rows[n].time;
        timeiflow[n][0] = rows[n].inflow;
        timeiflow[n][1] = 0.0;
        timeilevel1[n] = timeilevel2[n] = -1.0;
        series_mark_row(n, rows[n].letter);
    }
}
