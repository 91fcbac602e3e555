// The sides of block joints among the sides of the inflow and outflow surfaces (G 7): side
// JOINT_SIDE + b lies on joint b, the i-faces of the last cross-section before its seam, where
// the side storage of the joint holds the boundary values; sides -3..3 are faces of the grid.
// Setup, the flow and the equations tell a joint's side by these alone.
#pragma once

#include "common/control.h"

inline constexpr int JOINT_SIDE = 10;

// Whether a surface lies on the side of a block joint.
inline bool surface_on_joint(const InOutSurface& surface) {
    return surface.side > JOINT_SIDE;
}

// The block joint whose side a surface on a joint (surface_on_joint) lies on.
inline int surface_joint(const InOutSurface& surface) {
    return surface.side - JOINT_SIDE;
}
