// The time series of timei in time: rows and weights of linear interpolation (see the header).
#include "common/timeseries.h"

#include <algorithm>

#include "common/arrays.h"
#include "common/control.h"

namespace {

// Keeps the weight a number when the first two rows carry one time (s); every other pair of
// rows that the search returns lies apart in time.
constexpr double TIME_GUARD = 1e-20;

} // namespace

bool series_rows() {
    return ntimei > 0 && timeitime != nullptr;
}

SeriesRow series_row(double t) {
    const int last = ntimei - 1;
    SeriesRow row{last, 1.0, true, last, last, true};
    for (int n = 0; n <= last; n++) {
        if (timeitime[n] >= t) {
            row.s = std::max(n - 1, 0);
            row.reached = n;
            break;
        }
    }
    for (int n = row.reached; n <= last; n++) {
        if (timeitime[n] > t) {
            row.ahead = n;
            row.past = false;
            break;
        }
    }
    row.last = row.s == last;
    if (!row.last) {
        const double later = timeitime[row.s + 1];
        // Before the first time the first row holds: no extrapolation.
        row.w = std::min(1.0, (later - t) / (later + TIME_GUARD - timeitime[row.s]));
    }
    return row;
}

double series_value(const SeriesRow& row, const double* values) {
    const double lower = values[row.s];
    return row.last ? lower : lower * row.w + (1.0 - row.w) * values[row.s + 1];
}

double series_value(const SeriesRow& row, double* const* table, int column) {
    const double lower = table[row.s][column];
    return row.last ? lower : lower * row.w + (1.0 - row.w) * table[row.s + 1][column];
}

double series_discharge(const SeriesRow& row, int column) {
    return series_value(row, timeiflow, column);
}

bool series_level(const double* levels, const SeriesRow& row, double& level) {
    const bool lower = row.w > 0.0;
    const bool upper = !row.last && row.w < 1.0;
    // A level that is not given in a row that carries weight is no level to interpolate.
    if ((lower && levels[row.s] < 0.0) || (upper && levels[row.s + 1] < 0.0)) {
        return false;
    }
    level = !upper ? levels[row.s] : series_value(row, levels);
    return true;
}
