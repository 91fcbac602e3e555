// Fixed points of the plan-grid generators and the straightening of grid lines between them.
//
// The generators move the plan position xc, yc and the bed level zc[i][j][1] of grid points.
// They never move a NoMove point (data set W 6 and the grid editor), and along i they respect
// the block joints: a cross-section whose side is linked to a seam cell of another block, and
// the last point line before a seam column, are fixed points of a longitudinal line, and no
// straight piece bridges a seam.
#pragma once

#include <vector>

// True when the arrays of the plan grid exist (the generators have nothing to move otherwise).
bool plan_grid_allocated();

// The NoMove points nomovei, nomovej 1..nnomove as a look-up over the plan grid; points off
// the grid are ignored.
class NoMoveMask {
  public:
    NoMoveMask();
    bool operator()(int i, int j) const;

  private:
    int rows;
    std::vector<char> fixed;
};

// Point line j (1..ynumber) made straight and evenly divided along i between its fixed points:
// the NoMove points (e, j), the cross-sections e whose side links sidemap[e] or sidemap[e+1]
// are set (Pj1MB for the right side, Pj2MB for the left side), the point line before a seam
// column (Pi1MB[e+1][seamj] set, seamj 2 or ynumber) and the last cross-section. Points whose
// sidemap entry is set stay where they are.
void straighten_along_i(int j, const NoMoveMask& nomove, int** sidemap, int seamj);

// Cross-section i (1..xnumber) made straight and evenly divided along j between its NoMove
// points and its two ends.
void straighten_along_j(int i, const NoMoveMask& nomove);
