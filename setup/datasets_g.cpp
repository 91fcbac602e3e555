// Data sets G: grid sizes and the geometry records of a project.
#include "common/grid.h"
#include "setup/controlfile.h"

#include <cstdio>

namespace {
// G 1: grid sizes and number of sediment sizes.
void read_G1() {
    int n = values_read(std::fscanf(controlfile, "%d%d%d%d", &xnumber, &ynumber, &znumber, &nsizes));
    if (n != 4 || xnumber < 4 || ynumber < 4 || znumber < 4 || nsizes <= 0 || nsizes > 50) {
        control_error(1, "Input error for G 1 in control");
    }
}
} // namespace

bool read_G(int number) {
    switch (number) {
    case 1:
        read_G1();
        return true;
    default:
        return false;
    }
}
