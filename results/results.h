// Results and exchange files.
#pragma once

void writeres();
void writexcyc();
void readres();
