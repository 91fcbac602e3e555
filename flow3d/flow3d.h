// Three-dimensional water flow: the flow iteration, boundary set-up, outflow correction and
// the initial flow field.
#pragma once

void WaterSolve();
void sinit();
void sbound();
void initial_velocity();
void initial_tunnel();
