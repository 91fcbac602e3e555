// Turbulence models, wall laws and vegetation sources.
#pragma once

void wall_laws();
void wall_lawsOpenMP(int istart, int iend);
void turb3d();
void turb3dOpenMP(int istart, int iend);
void vegetation();
