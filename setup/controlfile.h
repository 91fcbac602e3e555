// The control-file reader's shared machinery: the stream being read, the error exit of a
// data set, and the readers of the single data sets, each of which reads its values right
// after the key letter (and number) with formatted reads, tests them and stores them.
#pragma once

#include <cstdio>

// The control text being read (both passes); "\r\n" reads as "\n".
extern FILE* controlfile;

// Most characters that one pass takes one at a time (values read by a data set not counted).
inline constexpr long CONTROL_SCAN_LIMIT = 300000;

// An error in the control file: writes the message to the log together with the line of the
// control file where the reader stands, and ends the process with the code.
[[noreturn]] void control_error(int code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// A message of the reader that does not end the run.
void control_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Number of values that a formatted read delivered (0 at end of file).
inline int values_read(int scanned) { return scanned < 0 ? 0 : scanned; }

// Characters of the step letters (F 2), option letters (F 7) and title (T): shared by both
// passes so that the second pass skips exactly what the first consumed. Each stores the
// characters it takes when the target is not null.
void read_runletters(char* target);
void read_runoptions(char* target);
void read_title(char* target);

// First-pass data sets. The keyed readers return false when the number names no data set;
// what follows is then scanned as free text.
bool read_F(int number);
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
