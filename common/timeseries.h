// The time series of timei in time: where the simulated time lies between its rows, and the
// value a column of the series takes there. Every boundary value that follows the series
// (discharges, levels, wind, inflow temperature and concentrations, time steps) is found here,
// so that all of them follow one rule and none runs a step early or late against the others.
//
// Between two rows a value is linear in time: v(t) = w v(s) + (1 - w) v(s + 1) with the weight
// w = (t(s + 1) - t) / (t(s + 1) - t(s)) of the earlier row. Before the first time the first
// row holds and after the last time the last row (no extrapolation). Rows of one time (a jump
// in the series) are allowed: at that time the earlier of them holds, just after it the later.
#pragma once

// Row of the time series at the simulated time t.
struct SeriesRow {
    int s;       // the row before the first row whose time reaches t; 0 before the first time
    double w;    // weight of row s against row s + 1, 0..1 (1 before the first time)
    bool last;   // s is the last row (t past the last time, or one row): nothing to interpolate
    int reached; // the first row whose time reaches t (time >= t), else the last row
    int ahead;   // the first row whose time passes t (time > t), else the last row
    bool past;   // no row's time passes t (t at or after the last time)
};

// True when the time series holds rows (a transient run that read timei).
bool series_rows();

// Row and weight at time t (s); needs series_rows().
SeriesRow series_row(double t);

// Value of a column of the series at the row, linear between row s and row s + 1: a table of
// one value per row, or column `column` of a table of several values per row.
double series_value(const SeriesRow& row, const double* values);
double series_value(const SeriesRow& row, double* const* table, int column);

// Discharge (m3/s) of column 0 (inflow) or 1 (outflow) of the time series at the row.
double series_discharge(const SeriesRow& row, int column);

// Level of column `levels` (timeilevel1 or timeilevel2) at the row; false when a row that
// carries weight does not give it (negative).
bool series_level(const double* levels, const SeriesRow& row, double& level);
