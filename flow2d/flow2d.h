// Depth-averaged water flow.
#pragma once

void WaterSolve2D();
