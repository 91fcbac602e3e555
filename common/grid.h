// Grid sizes (data set G 1): cross-sections i, points per cross-section j, vertical grid
// lines k, and the number of sediment sizes. Interior cells run 2..xnumber, 2..ynumber,
// 2..znumber; k = 2 is the cell at the bed.
#pragma once

extern int xnumber;
extern int ynumber;
extern int znumber;
extern int nsizes;

// The two forms in which a flow keeps its cells: on the levels k = 2..znumber of the
// three-dimensional flow, or as whole water columns on the single slot k = 0 of the
// depth-averaged flow. The services both flows share take it to know which cells to visit.
enum class FlowDims { ThreeD, DepthAveraged };

// The levels first..last on which a flow of the given form keeps its cells.
struct CellLevels {
    int first;
    int last;
};
inline CellLevels cell_levels(FlowDims dims) {
    return dims == FlowDims::DepthAveraged ? CellLevels{0, 0} : CellLevels{2, znumber};
}

// The most sediment sizes the bed-change loops keep tables for (G 1 reads up to 50).
inline constexpr int SEDIMENT_SIZES_LIMIT = 48;

// Terrain points of geodata (setup): points 1..ngeodata, entry 0 and the spare entries beyond
// the points stay 0. ngeodata 0 means that no points are loaded; the control-file reader sets
// it to 0. The tables are allocated by the readers of geodata and never freed.
extern int ngeodata;
extern double* xg; // plan position, m
extern double* yg;
extern double* zg; // level, m
