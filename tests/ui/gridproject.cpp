/*
 * Copies the example channel's control and koordina files into the working directory, then reads
 * and sets them up in the batch driver's order, marking the grid ready only after the last step.
 */
#include "gridproject.h"

#include "common/control.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "setup/setup.h"
#include "support/project.h"

#include <string>

void copyexamplechannel() {
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    write_file("control", read_file(example + "control"));
    write_file("koordina", read_file(example + "koordina"));
}

void setupproject() {
    scan_grid_sizes(STARTUP_CONTROL_SCAN);
    clearpointers();
    kread();
    // The initial flow depends on the grid format read by kread, so it must come after kread.
    if (koordinaformat != 0) {
        initial_velocity();
    } else {
        initial_tunnel();
    }
    multiblock_init();
    multiblock_setup();
    sinit();
    gridready = 1;
}
