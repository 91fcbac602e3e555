// Input files of the boundary set-up: measured inflow profiles (innflow) and bed roughness
// heights of single columns (bedrough). Both are optional and read on a first call only.
//
// innflow: records "D j k u v w k eps" (upstream cell, with turbulence), "E j k u v w" (upstream
// cell) and "F j k u v w" (cell of the last cross-section), velocities in m/s, k in m2/s2,
// epsilon in m2/s3. bedrough: records "B i j ks", ks in m. Everything between records is
// skipped, so the files may carry comments without the record letters.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/textfile.h"

#include <cstdio>

void readinnflow() {
    FILE* file = open_text("innflow");
    if (file == nullptr) {
        boogie_printf("File 'innflow' not used      \n");
        return;
    }
    int upstream = 0;
    int downstream = 0;
    const long limit = 10L * znumber * ynumber + 1;
    int c = 0;
    for (long taken = 0; taken < limit && (c = std::fgetc(file)) != EOF; taken++) {
        if (c != 'D' && c != 'E' && c != 'F') {
            continue;
        }
        int j = 0;
        int k = 0;
        if (std::fscanf(file, "%d%d", &j, &k) != 2 || j < 2 || j > ynumber || k < 2 ||
            k > znumber) {
            continue;
        }
        // The values of a short record keep what the cell held.
        const int i = c == 'F' ? xnumber : 1;
        double u = xvel[i][j][k];
        double v = yvel[i][j][k];
        double w = zvel[i][j][k];
        if (c == 'D') {
            double kin = kinen[i][j][k];
            double eps = epsilon[i][j][k];
            std::fscanf(file, "%lf %lf %lf %lf %lf\n", &u, &v, &w, &kin, &eps);
            kinen[i][j][k] = kin;
            epsilon[i][j][k] = eps;
        } else {
            std::fscanf(file, "%lf %lf %lf\n", &u, &v, &w);
        }
        xvel[i][j][k] = u;
        yvel[i][j][k] = v;
        zvel[i][j][k] = w;
        (c == 'F' ? downstream : upstream)++;
    }
    boogie_printf("Have read %d velocity data sets from file 'innflow', upstream cross-section\n",
                  upstream);
    boogie_printf("Have read %d velocity data sets from file 'innflow', downstream cross-section\n",
                  downstream);
    const int cells = (znumber - 1) * (ynumber - 1);
    if (upstream > cells) {
        boogie_printf("Warning: Too many D data sets in 'innflow' file\n");
    } else if (upstream >= 1 && upstream < cells) {
        boogie_printf("Warning: Fewer D data sets in 'innflow' file than cells in the "
                      "cross-section\n");
    }
    if (downstream > cells) {
        boogie_printf("Warning: Too many E data sets in 'innflow' file\n");
    } else if (downstream >= 1 && downstream < cells) {
        boogie_printf("Warning: Fewer E data sets in 'innflow' file than cells in the "
                      "cross-section\n");
    }
    std::fclose(file);
    // A measured profile gives the shape of the inflow; the discharge comes from the control
    // file, as for the default inflow it replaces.
    if (upstream >= 1) {
        scale_innflow_profile();
    }
}

void readbedrough() {
    FILE* file = open_text("bedrough");
    if (file == nullptr) {
        boogie_printf("Did not use file 'bedrough'\n");
        return;
    }
    int points = 0;
    const long limit = 20L * xnumber * ynumber + 1;
    int c = 0;
    for (long taken = 0; taken < limit && (c = std::fgetc(file)) != EOF; taken++) {
        if (c != 'B') {
            continue;
        }
        int i = 0;
        int j = 0;
        if (std::fscanf(file, "%d %d", &i, &j) != 2 || i <= 1 || i > xnumber || j <= 1 ||
            j > ynumber) {
            continue;
        }
        double ks = roughness[i][j];
        if (std::fscanf(file, "%lf\n", &ks) == 1) {
            roughness[i][j] = ks;
            points++;
        }
    }
    boogie_printf("Have read %d roughness points from file 'bedrough'\n", points);
    std::fclose(file);
}
