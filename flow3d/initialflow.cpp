// Steps shared by the initial-flow routines of a river (initial_velocity) and of a closed
// conduit (initial_tunnel): blocked columns, ghost cross-sections, the section values of the
// cells and their test, the direction of the inflow and the zero components of the start field.
#include "flow3d/initialflow.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"

#include <cmath>
#include <cstdio>

double plan_distance(int i1, int j1, int i2, int j2) {
    return std::hypot(xc[i2][j2] - xc[i1][j1], yc[i2][j2] - yc[i1][j1]);
}

bool runletter_given(char letter) {
    for (int n = 0; n < 10 && runletters[n] != '\0'; n++) {
        if (runletters[n] == letter) {
            return true;
        }
    }
    return false;
}

bool loggfil_present() {
    FILE* logged = std::fopen("loggfil.pre", "r");
    if (logged == nullptr) {
        return false;
    }
    std::fclose(logged);
    return true;
}

void mark_dry_columns() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
        }
    }
    // A rectangle of zeros (no G 2 data set) blocks nothing.
    if (dryi1 <= 0 || dryj1 <= 0) {
        return;
    }
    for (int i = dryi1; i <= dryi2; i++) {
        for (int j = dryj1; j <= dryj2; j++) {
            columnflag[i][j] = 0;
        }
    }
}

void report_dry_rectangle() {
    if (dryi1 <= 0 || dryj1 <= 0 || surface_free()) {
        return;
    }
    notice("G 2: the dry rectangle i %d..%d, j %d..%d closes its columns only when the surface "
           "moves (F 36 1, 2 or 3); with F 36 0 water flows through it, and G 2 only starts it "
           "at rest",
           dryi1, dryi2, dryj1, dryj2);
}

void copy_end_columns() {
    for (int j = 1; j <= ynumber; j++) {
        for (int k = 1; k <= znumber; k++) {
            zc[0][j][k] = zc[1][j][k];
            zc[xnumber + 1][j][k] = zc[xnumber][j][k];
        }
    }
}

void align_inflow_velocity() {
    if (optionI == 1) {
        return;
    }
    // normj[2][j] = (-dy, dx) / length is the normal of the line from point (1, j) to (2, j),
    // so (n_y, -n_x) = (dx, dy) / length is the unit vector along it.
    for (int j = 2; j <= ynumber; j++) {
        const double nx = normj[2][j][0];
        const double ny = normj[2][j][1];
        for (int k = 2; k <= znumber; k++) {
            const double speed = xvel[1][j][k];
            yvel[1][j][k] = -speed * nx;
            xvel[1][j][k] = speed * ny;
        }
    }
}

void align_start_velocity() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // Sum of the two grid-line segments along the cell's sides; their mean direction.
            const double dx = xc[i][j] - xc[i - 1][j] + xc[i][j - 1] - xc[i - 1][j - 1];
            const double dy = yc[i][j] - yc[i - 1][j] + yc[i][j - 1] - yc[i - 1][j - 1];
            const double length = std::hypot(dx, dy);
            if (!(length > 0.0)) {
                continue; // a cell without plan length keeps its velocity along x
            }
            for (int k = 2; k <= znumber; k++) {
                const double speed = xvel[i][j][k];
                xvel[i][j][k] = speed * dx / length;
                yvel[i][j][k] = speed * dy / length;
            }
        }
    }
}

void clear_start_components() {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 1; k <= znumber + 1; k++) {
                zvel[i][j][k] = 0.0;
            }
        }
    }
    // The inflow cells (i = 1) keep the cross-stream part of their direction.
    for (int i = 2; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 1; k <= znumber + 1; k++) {
                yvel[i][j][k] = 0.0;
            }
        }
    }
    if (dryi1 <= 0 || dryj1 <= 0) {
        return;
    }
    for (int i = dryi1; i <= dryi2; i++) {
        for (int j = dryj1; j <= dryj2; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] = 0.0;
            }
        }
    }
}

namespace {

void check_cell_sections() {
    bool impossible = false;
    for (int i = 1; i <= xnumber; i++) {
        const double slope = frictionslope[i];
        const double radius = hydraulicradius[i];
        // The shear velocity sqrt(g R S) and every value built on it need a finite,
        // non-negative slope and a positive radius.
        if (slope < 0.0) {
            boogie_printf("negative grade for i=%d\n", i);
            impossible = true;
        } else if (radius < 0.0) {
            boogie_printf("negative radius for i=%d\n", i);
            impossible = true;
        } else if (!std::isfinite(slope) || !std::isfinite(radius) || radius == 0.0) {
            boogie_printf("no flow section for i=%d: radius = %e m, grade = %e\n", i, radius,
                          slope);
            impossible = true;
        }
    }
    if (impossible) {
        set_statustext("Error for v-init     ");
        noruk_exit(ExitStatus::initial_velocity);
    }
}

} // namespace

void cell_sections(void (*slope)(int i)) {
    const int X = xnumber;
    // Downwards, so that entry i-1 still holds its cross-section's value.
    for (int i = X; i >= 1; i--) {
        sectionvelocity[i] = 0.5 * (sectionvelocity[i] + sectionvelocity[i - 1]);
        hydraulicradius[i] = 0.5 * (hydraulicradius[i] + hydraulicradius[i - 1]);
        slope(i);
    }
    frictionslope[X + 1] = frictionslope[X];
    frictionslope[0] = frictionslope[1];
    boogie_printf("After fourth loop\n");
    check_cell_sections();
}
