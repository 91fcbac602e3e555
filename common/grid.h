// Grid sizes (data set G 1): cross-sections i, points per cross-section j, vertical grid
// lines k, and the number of sediment sizes. Interior cells run 2..xnumber, 2..ynumber,
// 2..znumber; k = 2 is the cell at the bed.
#pragma once

extern int xnumber;
extern int ynumber;
extern int znumber;
extern int nsizes;
