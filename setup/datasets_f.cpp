// Data sets F: options and numerical parameters of a run.
#include "common/control.h"
#include "setup/controlfile.h"

#include <cstdio>

bool read_F(int number) {
    switch (number) {
    case 2:
        read_runletters(runletters);
        return true;
    case 20:
        if (values_read(std::fscanf(controlfile, "%d", &runrounds)) != 1 || runrounds <= 0) {
            control_error(1, "Error for F 20 in control");
        }
        return true;
    default:
        return false;
    }
}
