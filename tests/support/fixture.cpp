#include "support/fixture.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/setup.h"

#include <gtest/gtest.h>

#include "support/project.h"

#include <string>

Channel straight_channel() { return Channel{}; }

Channel skewed_channel() {
    Channel channel;
    channel.bedslope = 0.01;
    channel.skew = 0.5;
    channel.unevenlayers = true;
    return channel;
}

double channel_x(const Channel& channel, int i, int j) {
    return (i - 1) * channel.length / (channel.xnumber - 1) + channel.skew * channel_y(channel, i, j);
}

double channel_y(const Channel& channel, int i, int j) {
    return (j - 1) * channel.width / (channel.ynumber - 1);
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
    control_defaults();
    xnumber = channel.xnumber;
    ynumber = channel.ynumber;
    znumber = channel.znumber;
    nsizes = channel.nsizes;
    set_distribution(channel);
    waterlevel = channel_bed(channel, channel.xnumber, 1) + channel.depth;
    if (channel.parameters) {
        channel.parameters();
    }
    if (initial_arrays() != 0) {
        ADD_FAILURE() << "the field arrays of the channel could not be allocated";
        return false;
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
    metric();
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
