// Input text files, read as in text mode on the platform the files come from: a "\r\n" line
// end reads as "\n", so projects written on either platform give the same values.
#pragma once

#include "common/exitstatus.h"

#include <cstdio>
#include <string>

// Opens name for reading with "\r\n" read as "\n". nullptr when it cannot be opened.
// Close with fclose as any stream.
FILE* open_text(const char* name);

// Line number (from 1) of the read position of a stream opened by open_text; 0 for others.
int text_line(FILE* stream);

// ---- Numbers of input files ----
//
// A formatted read of "%d" has no defined result for digits beyond the int range (the C
// library wraps them), and "%lf" accepts "nan", "inf" and magnitudes beyond a double (read as
// infinite). Neither may reach a grid size, an index or a field: the scanners below read a
// number as " %d" and " %lf" do, but refuse such a number instead of storing it.

enum class NumberRead {
    value,   // stored
    missing, // no number stands there (or the end of the file): nothing consumed but white space
    refused, // a number beyond the type's range or not finite: consumed, nothing stored
};

// An integer: white space, an optional sign, decimal digits. Refused beyond the int (long)
// range. refusedtext, when given, receives the refused number as it stands in the file.
NumberRead scan_int(FILE* stream, int& value, std::string* refusedtext = nullptr);
NumberRead scan_long(FILE* stream, long& value, std::string* refusedtext = nullptr);
// A real, in any form that " %lf" reads. Refused when not finite.
NumberRead scan_real(FILE* stream, double& value, std::string* refusedtext = nullptr);

// Largest magnitude of a value of a file read back (velocity, k, epsilon, eddy viscosity,
// flux, pressure, level, coordinate, concentration): far beyond every physical value of
// open-channel flow (an unconverged eddy viscosity included), and small enough that squares
// and products of a few such values stay far below the overflow of a double (1e308).
inline constexpr double FIELD_MAGNITUDE_LIMIT = 1.0e30;

// A value that a field read back may hold: finite and within FIELD_MAGNITUDE_LIMIT.
bool physical_value(double value);

// A real of a field read back, as scan_real reads it, refused also when it is not a
// physical_value.
NumberRead scan_field_value(FILE* stream, double& value, std::string* refusedtext = nullptr);

// A value of a file read back that no field may hold: the log gets "<file>, line <line>:
// value <text> cannot be stored (not finite, or beyond its range)\n" (after the reader's own
// message), and the process ends with the reader's code.
[[noreturn]] void refuse_file_value(const char* file, int line, const std::string& text,
                                    ExitStatus status);

// The same for the number just read from stream (opened by open_text), after the status line
// and the log line "Error in reading <file> file" of the readers of grid and restart files.
[[noreturn]] void refuse_read_value(FILE* stream, const char* file, const std::string& text,
                                    ExitStatus status);
