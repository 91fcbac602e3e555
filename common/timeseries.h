// The time series of timei in time: where the simulated time lies between its rows, and the
// value a column of the series takes there. Every boundary value that follows the series
// (discharges, levels, wind, inflow temperature and concentrations, time steps) is found here,
// so that all of them follow one rule and none runs a step early or late against the others.
//
// Between two rows a value is linear in time: v(t) = w v(s) + (1 - w) v(s + 1) with the weight
// w = (t(s + 1) - t) / (t(s + 1) - t(s)) of the earlier row. Before the first time the first
// row holds and after the last time the last row (no extrapolation). Rows of one time (a jump
// in the series) are allowed: at that time the earlier of them holds, just after it the later.
//
// One file may mix its data sets: a hydrograph of I rows and the inflow of water-quality
// components in M rows between them. Each quantity lives only in the rows whose data set gives
// it (an M row has no discharge, an I row no component concentration: their slots hold 0), so
// a value is interpolated between the rows of its kind alone, and the other rows are passed
// over as if absent. Rows laid without a file (no letter recorded) carry every quantity, and so
// do all rows when none is of the kind asked for.
#pragma once

// The rows that carry a quantity, by the letter of the data set that gave them.
enum class RowKind {
    any,     // every row: the D rows give surface discharges to the row of their position
    flow,    // I and J rows: discharges q0 q1, levels, inflow temperature, sediment sizes
    quality, // M rows: water-quality components and the second extra value
    step,    // J and M rows: the time step of the period that starts at the row
    forcing, // I and M rows: the three F 52 values and the first extra value
};

// Row of the time series at the simulated time t, among the rows of one kind.
struct SeriesRow {
    int s;       // the row before the first row whose time reaches t; the first before its time
    double w;    // weight of row s against row next, 0..1 (1 before the first time)
    bool last;   // s is the last row (t past the last time, or one row): nothing to interpolate
    int reached; // the first row whose time reaches t (time >= t), else the last row
    int ahead;   // the first row whose time passes t (time > t), else the last row
    bool past;   // no row's time passes t (t at or after the last time)
    int next;    // the row after s (s itself when s is the last)
    int rows;    // rows of the kind
};

// True when the time series holds rows (a transient run that read timei).
bool series_rows();

// Records the letter (I, J or M) of the data set that gave row `row`, as the reader stores it.
void series_mark_row(int row, char letter);
// Forgets the letters: every row then carries every quantity.
void series_forget_rows();
// True when row `row` carries the quantities of `kind`.
bool series_carries(int row, RowKind kind);

// Row and weight at time t (s) among the rows of `kind`; needs series_rows().
SeriesRow series_row(double t, RowKind kind = RowKind::flow);

// True when the series has rows and the time t (s) has passed the first row that carries the
// end discharges (the I and J rows, by the rule of series_row): up to that time the ends keep
// the discharge they carry, whatever rows of other kinds (water quality) stand before it.
bool series_discharge_begun(double t);

// Value of a column of the series at the row, linear between row s and row next: a table of
// one value per row, or column `column` of a table of several values per row.
double series_value(const SeriesRow& row, const double* values);
double series_value(const SeriesRow& row, double* const* table, int column);

// Discharge (m3/s) of column 0 (inflow) or 1 (outflow) of the time series at the row.
double series_discharge(const SeriesRow& row, int column);

// Discharge (m3/s) of column 0 or 1 at the row, linear in time between its two rows (the last
// row's after its last time) as every end update lays it; false when a row that carries weight
// gives none (0 or negative: that end is then left to the flow, not to half a discharge).
bool series_given_discharge(const SeriesRow& row, int column, double& discharge);

// Discharge (m3/s) of column 0 or 1 that the series lays on an end at time t (s): none before
// its discharges begin (series_discharge_begun), nor where D rows give the discharges of the
// G 7 surfaces instead (timeisurfaceflows), else series_given_discharge at the row of t.
// The one rule of the end updates, in 3D and depth-averaged, by continuity and to the pressure.
bool series_discharge_at(double t, int column, double& discharge);

// Level of column `levels` (timeilevel1 or timeilevel2) at the row; false when a row that
// carries weight does not give it (negative).
bool series_level(const double* levels, const SeriesRow& row, double& level);
