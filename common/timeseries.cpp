// The time series of timei in time: rows and weights of linear interpolation (see the header).
#include "common/timeseries.h"

#include <algorithm>
#include <vector>

#include "common/arrays.h"
#include "common/control.h"

namespace {

// Keeps the weight a number when the first two rows carry one time (s); every other pair of
// rows that the search returns lies apart in time.
constexpr double TIME_GUARD = 1e-20;

// Letter of the data set of each row that the reader stored; rows beyond it carry every kind.
std::vector<char> letters;

bool letter_carries(char letter, RowKind kind) {
    switch (kind) {
    case RowKind::flow:
        return letter == 'I' || letter == 'J';
    case RowKind::quality:
        return letter == 'M';
    case RowKind::step:
        return letter == 'J' || letter == 'M';
    case RowKind::forcing:
        return letter == 'I' || letter == 'M';
    case RowKind::any:
        break;
    }
    return true;
}

bool row_carries(int row, RowKind kind) {
    return row >= static_cast<int>(letters.size()) || letter_carries(letters[row], kind);
}

// The first row from `from` on that carries `kind`, ntimei when none.
int next_row(int from, RowKind kind) {
    int n = from;
    while (n < ntimei && !row_carries(n, kind)) {
        n++;
    }
    return n;
}

// The kind to search: a quantity that no row carries is read from all rows, as a file of one
// kind of data set has always been read.
RowKind searched(RowKind kind) {
    return next_row(0, kind) < ntimei ? kind : RowKind::any;
}

} // namespace

void series_mark_row(int row, char letter) {
    if (row < 0) {
        return;
    }
    if (static_cast<int>(letters.size()) <= row) {
        letters.resize(row + 1, '\0');
    }
    letters[row] = letter;
}

void series_forget_rows() {
    letters.clear();
}

bool series_carries(int row, RowKind kind) {
    return row_carries(row, searched(kind));
}

bool series_rows() {
    return ntimei > 0 && timeitime != nullptr;
}

SeriesRow series_row(double t, RowKind kind) {
    const RowKind rows = searched(kind);
    const int first = next_row(0, rows);
    int last = first;
    int count = 0;
    for (int n = first; n < ntimei; n = next_row(n + 1, rows)) {
        last = n;
        count++;
    }
    SeriesRow row{last, 1.0, true, last, last, true, last, count};
    int before = first; // the row of the kind before n
    for (int n = first; n <= last; n = next_row(n + 1, rows)) {
        if (timeitime[n] >= t) {
            row.s = before;
            row.reached = n;
            break;
        }
        before = n;
    }
    for (int n = row.reached; n <= last; n = next_row(n + 1, rows)) {
        if (timeitime[n] > t) {
            row.ahead = n;
            row.past = false;
            break;
        }
    }
    row.last = row.s == last;
    if (!row.last) {
        row.next = next_row(row.s + 1, rows);
        const double later = timeitime[row.next];
        // Before the first time the first row holds: no extrapolation.
        row.w = std::min(1.0, (later - t) / (later + TIME_GUARD - timeitime[row.s]));
    }
    return row;
}

bool series_discharge_begun(double t) {
    return series_rows() && t > timeitime[next_row(0, searched(RowKind::flow))];
}

double series_value(const SeriesRow& row, const double* values) {
    const double lower = values[row.s];
    return row.last ? lower : lower * row.w + (1.0 - row.w) * values[row.next];
}

double series_value(const SeriesRow& row, double* const* table, int column) {
    const double lower = table[row.s][column];
    return row.last ? lower : lower * row.w + (1.0 - row.w) * table[row.next][column];
}

double series_discharge(const SeriesRow& row, int column) {
    return series_value(row, timeiflow, column);
}

bool series_given_discharge(const SeriesRow& row, int column, double& discharge) {
    const bool lower = row.w > 0.0;
    const bool upper = !row.last && row.w < 1.0;
    if ((lower && !(timeiflow[row.s][column] > 0.0)) ||
        (upper && !(timeiflow[row.next][column] > 0.0))) {
        return false;
    }
    discharge = series_discharge(row, column);
    return true;
}

bool series_discharge_at(double t, int column, double& discharge) {
    // With D rows the columns from 1 on hold the discharges of the G 7 surfaces, and those
    // surfaces, not the ends, take them (the boundary set-up lays them, surface by surface).
    return timeisurfaceflows == 0 && series_discharge_begun(t) &&
           series_given_discharge(series_row(t, RowKind::flow), column, discharge);
}

bool series_level(const double* levels, const SeriesRow& row, double& level) {
    const bool lower = row.w > 0.0;
    const bool upper = !row.last && row.w < 1.0;
    // A level that is not given in a row that carries weight is no level to interpolate.
    if ((lower && levels[row.s] < 0.0) || (upper && levels[row.next] < 0.0)) {
        return false;
    }
    level = !upper ? levels[row.s] : series_value(row, levels);
    return true;
}
