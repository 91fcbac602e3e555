// Data sets H, I, K, L, N, P, Q, S and W of the first pass.
#include "setup/controlfile.h"

bool read_K(int number) { return false; }
bool read_P(int number) { return false; }
bool read_W(int number) { return false; }
void read_H() {}
void read_I() {}
void read_L() {}
void read_N() {}
void read_Q() {}
void read_S() {}
