// The control-file reader's shared machinery: the stream being read, the error exit of a
// data set, and the readers of the single data sets, each of which reads its values right
// after the key letter (and number) with formatted reads, tests them and stores them.
#pragma once

#include "common/exitstatus.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

// The control text being read (both passes); "\r\n" reads as "\n".
extern FILE* controlfile;

// Most characters that one pass takes one at a time (values read by a data set not counted).
inline constexpr long CONTROL_SCAN_LIMIT = 300000;

// Most grid lines in one direction. Far beyond any grid that fits in memory, it keeps every
// index expression (size + 3) and every product of three sizes within the integer types
// that the routines use for them.
inline constexpr int GRID_LINES_LIMIT = 100000;

// Grid sizes that G 1 accepts: 4 to GRID_LINES_LIMIT grid lines each way (at least two
// interior cells between the ghost layers) and 1 to 50 sediment sizes.
inline bool grid_sizes_acceptable(int x, int y, int z, int sizes) {
    auto lines = [](int n) { return n >= 4 && n <= GRID_LINES_LIMIT; };
    return lines(x) && lines(y) && lines(z) && sizes > 0 && sizes <= 50;
}

// An error in the control file: writes the message to the log together with the line of the
// control file where the reader stands, and ends the process with the status.
[[noreturn]] void control_error(ExitStatus status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// A message of the reader that does not end the run.
void control_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Number of values that a formatted read delivered (0 at end of file).
inline int values_read(int scanned) {
    return scanned < 0 ? 0 : scanned;
}

// A value beyond the range low..high. NaN compares false with everything: it counts as outside
// every range, so that no NaN reaches a relaxation factor, a grid level or a grain size.
// Integers convert to double exactly.
inline bool outside(double value, double low, double high) {
    return !(value >= low && value <= high);
}

// The data set being read (key letter, and its number for F, G, K, P and W): the passes set
// it before each data set, for the message of a number that the data set cannot store.
void control_dataset(char key, int number = -1);

// Ends the data set being read: a real that was not finite and that its tests let pass is
// refused now, with the data set's message, the number and the line (exit code 1).
void control_dataset_done();

// A data set gives every value that it reads, unless its own rule says what a missing value
// takes: fewer than total values read so far in the data set being read end the run with the
// data set's message, the line of its key and the count (exit code 1).
void expect_values(int total);

// One value of the data set being read, as " %d", " %ld" or " %lf" reads it. A value ends at
// white space: a number that runs into a character that no number of its kind has ("1,5",
// "40.0.1", "0.5m", "2.5" for a whole number) ends the run at once with the data set's message,
// the text and the line (exit code 1), and so does an integer beyond its type (which a
// formatted read would wrap). A real that is not finite ("nan", "inf", "1e309") is delivered as
// NaN, which every range test of the data set refuses with its own message;
// control_dataset_done refuses it when none does. So no data set stores a wrapped integer, a
// non-finite real or a part of a number. False when no number stands there (a word of a
// comment, the next key, the end of the file); the target then keeps its content.
bool read_int(int& target);
bool read_long(long& target);
bool read_real(double& target);

// Reads up to count values, each as read_int (read_real) does: the first value that cannot be
// read ends the read. Returns the number of values read; the entries behind it keep their
// earlier content.
inline int read_ints(int* values, int count) {
    int n = 0;
    while (n < count && read_int(values[n])) {
        n++;
    }
    return n;
}
inline int read_doubles(double* values, int count) {
    int n = 0;
    while (n < count && read_real(values[n])) {
        n++;
    }
    return n;
}
// The same into separate integers, in order: the first value that cannot be read ends the
// read, and the integers behind it keep their content.
inline int read_ints(std::initializer_list<int*> targets) {
    int n = 0;
    for (int* target : targets) {
        if (!read_int(*target)) {
            break;
        }
        n++;
    }
    return n;
}
inline int read_doubles(std::initializer_list<double*> targets) {
    int n = 0;
    for (double* target : targets) {
        if (!read_real(*target)) {
            break;
        }
        n++;
    }
    return n;
}

// Swallows the white space up to the next item (a format's trailing blank or "\n").
void skip_space();

// Characters of the step letters (F 2), option letters (F 7) and title (T): shared by both
// passes so that the second pass skips exactly what the first consumed. Each stores the
// characters it takes when the target is not null.
// read_runoptions calls letter, when given, with each character right after storing it.
void read_runletters(char* target);
void read_runoptions(char* target, void (*letter)(char) = nullptr);
void read_title(char* target);

// True when control.new writes data set key number (-1 for the keys without number) from the
// parameters; every other data set that the reader takes is kept as read (keptdatasets).
bool writecontrol_writes(char key, int number);

// ---- Data sets of plain values ----
// One value of a data set: where it is stored and the range it must lie in (NaN never does).
struct DataValue {
    int* integer;
    double* real;
    double low;
    double high;
};
inline DataValue value(int& target, double low = -HUGE_VAL, double high = HUGE_VAL) {
    return {&target, nullptr, low, high};
}
inline DataValue value(double& target, double low = -HUGE_VAL, double high = HUGE_VAL) {
    return {nullptr, &target, low, high};
}
// Lower bound of a value that must be above 0: the smallest positive double.
inline constexpr double POSITIVE = std::numeric_limits<double>::denorm_min();

// A data set whose values are read in order, each with " %d" or " %lf", and tested against
// their ranges once all of them are read; a value missing is an error (expect_values). after,
// when given, runs once the tests have passed, with the number of values delivered: further
// tests and derived values.
struct DataRow {
    int number;
    std::vector<DataValue> values;
    void (*after)(int delivered) = nullptr;
    bool trailingspace = false; // the format ends in white space, which is swallowed
};

// Reads and tests the values of row; a failed test ends the process through control_error
// with code 1 and message. Returns the number of values delivered.
int read_row(const DataRow& row, const char* message);

// The message of an F data set that fails its test: "Error for F <number> in control", with
// or without a line end as that data set has always written it.
std::string F_message(int number);
// Ends the process with the message of F data set number and exit code 1.
[[noreturn]] void F_error(int number);

// First-pass data sets. The keyed readers return false when the number names no data set;
// what follows is then scanned as free text.
bool read_F(int number);
bool read_F100(int number); // F 100 and above, called by read_F
bool read_G(int number);
bool read_K(int number);
bool read_P(int number);
bool read_W(int number);
void read_H();
void read_I();
void read_L();
void read_N();
void read_Q();
void read_S();
void read_T();

// Second-pass data sets (after the allocation).
void read_B();
void read_W5();
