// Field arrays: global pointer tables [i][j][k] over one contiguous zero-filled block, the
// last index fastest. A null pointer means the array is not allocated.
#pragma once

extern double**** conc; // suspended-sediment concentration per size [n][i][j][k], volume fraction
