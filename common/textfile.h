// Input text files, read as in text mode on the platform the files come from: a "\r\n" line
// end reads as "\n", so projects written on either platform give the same values.
#pragma once

#include "common/exitstatus.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Opens name for reading with "\r\n" read as "\n". nullptr when it cannot be opened.
// Close with fclose as any stream.
FILE* open_text(const char* name);

// Line number (from 1) of the read position of a stream opened by open_text; 0 for others.
int text_line(FILE* stream);
// The first character after white space, left unread; EOF at the end. newline tells whether
// the white space held a line end.
int peek_after_space(FILE* stream, bool& newline);

// ---- Numbers of input files ----
//
// A formatted read of "%d" has no defined result for digits beyond the int range (the C
// library wraps them), and "%lf" accepts "nan", "inf" and magnitudes beyond a double (read as
// infinite). Neither may reach a grid size, an index or a field: the scanners below read a
// number as " %d" and " %lf" do, but refuse such a number instead of storing it.

enum class NumberRead {
    value,   // stored
    missing, // no number stands there (or the end of the file): nothing consumed but white space
    refused, // a number beyond the type's range, not finite, or not in full: consumed, nothing
             // stored
};

// A number is read in full: one that runs into a character that no number has ("4,5",
// "1O2.72", "0.5m") is refused whole, up to the next white space, never read as the "4" in
// front of the comma with ",5" left for the next read.
//
// An integer: white space, an optional sign, decimal digits. Refused beyond the int (long)
// range. refusedtext, when given, receives the refused number as it stands in the file (the
// whole word).
NumberRead scan_int(FILE* stream, int& value, std::string* refusedtext = nullptr);
NumberRead scan_long(FILE* stream, long& value, std::string* refusedtext = nullptr);
// A real, in any form that " %lf" reads. Refused when not finite.
NumberRead scan_real(FILE* stream, double& value, std::string* refusedtext = nullptr);

// Largest magnitude of a value of a file read back (velocity, k, epsilon, eddy viscosity,
// flux, pressure, level, coordinate, concentration): far beyond every physical value of
// open-channel flow (an unconverged eddy viscosity included), and small enough that squares
// and products of a few such values stay far below the overflow of a double (1e308).
inline constexpr double FIELD_MAGNITUDE_LIMIT = 1.0e30;

// The fractions of the sizes in a bed layer, as the bed-layer update leaves them: its
// exchanges with the water are booked size by size, so a fraction may stand about 1e-4 beyond
// 0..1 (1.0001 in the fracres.new of a sediment run) before it is renormalised. A file read
// back takes a fraction within 0..1 to this slack; beyond it the value is a slip.
inline constexpr double FRACTION_SLACK = 0.01;

// A value that a field read back may hold: finite and within FIELD_MAGNITUDE_LIMIT.
bool physical_value(double value);

// A real of a field read back, as scan_real reads it, refused also when it is not a
// physical_value.
NumberRead scan_field_value(FILE* stream, double& value, std::string* refusedtext = nullptr);

// The one shape of a refused value: "<file>, line <line>: value <text> <rule>". Readers that
// check a file whole before storing (so that the window can refuse its command and stay)
// return it; the others refuse through refuse_file_rule.
std::string file_rule_text(const char* file, int line, const std::string& text,
                           const std::string& rule);

// The one shape of a file that is there but holds no record of its layout (empty, comments or a
// header only): "<file> holds no record "<layout>": a <kind> that is empty or comments only
// (remove it to <remedy>)". Its presence asks for what its records give, and a run on nothing
// would pass for one on the file.
std::string empty_file_text(const char* file, const char* layout, const char* kind,
                            const char* remedy);

// A value of a file that the run cannot take: the log (and standard error) gets "<file>, line
// <line>: value <text> <rule>\n" (after the reader's own message), and the process ends with
// the reader's code. Every reader of a file refuses through this one line.
[[noreturn]] void refuse_file_rule(const char* file, int line, const std::string& text,
                                   const std::string& rule, ExitStatus status);

// The rule a number refused by the scanners above breaks: number_word_fault's ("is not a
// number in full ..." for "4,5"), or "cannot be stored (not finite, or beyond its range)".
std::string refused_number_rule(const std::string& text);

// A value of a file read back that no field may hold: refuse_file_rule with the rule of
// refused_number_rule.
[[noreturn]] void refuse_file_value(const char* file, int line, const std::string& text,
                                    ExitStatus status);

// The same for the number just read from stream (opened by open_text), after the status line
// and the log line "Error in reading <file> file" of the readers of grid and restart files.
[[noreturn]] void refuse_read_value(FILE* stream, const char* file, const std::string& text,
                                    ExitStatus status);

// ---- Records of the files a user edits ----
//
// innflow, bedrough, vegdata, porosity and geodata hold records: a capital letter, then the
// numbers of the record on the rest of its line. Any other text is a comment. A record is
// read whole or refused: each of its numbers must stand in full as a word of the line ("0,5",
// "1O2.72" and "abc" are no numbers, not a number read in part) and within the range of the
// quantity; a record cut short is refused, never filled up from the next line or left with
// what the field held. A refusal names the file, the line, the value and the rule.

// The capital letter at the read position starts a record when it stands at the start of a
// word and is followed by white space or a number ("D 2 3", "E570372.1"); the capital of a word
// ("Data", "Easting") is text. previous is the character before the letter ('\n' at the start).
bool record_letter_starts(FILE* stream, int previous);

// What read_records met besides its records: the lines of text (comments, a header) and the
// first of them, as the file has it.
struct RecordsRead {
    bool opened = false;
    int textlines = 0;
    int firsttextline = 0; // 0 when there was none
    std::string firsttext;
    void text_at(int line, const std::string& text);
};

// Reads the records of the file name whose letters are among letters, in the order of the
// file, each through read(letter, stream) at the read position behind its letter; read takes
// the rest of the line, as TextRecord does, and returns false to end the reading there (an end
// mark). The whole file is read: no limit of characters can hide a record behind a long
// comment.
template <class Read> RecordsRead read_records(const char* name, const char* letters, Read read) {
    RecordsRead result;
    FILE* file = open_text(name);
    if (file == nullptr) {
        return result;
    }
    result.opened = true;
    int previous = '\n';
    int c = 0;
    std::string text; // the text of the current line outside records
    while ((c = std::fgetc(file)) != EOF) {
        if (c != 0 && std::strchr(letters, c) != nullptr && record_letter_starts(file, previous)) {
            const int line = text_line(file);
            const bool more = read(c, file);
            result.text_at(line, text);
            text.clear();
            previous = '\n'; // the record took the rest of its line
            if (!more) {
                break;
            }
            continue;
        }
        if (c == '\n') {
            result.text_at(text_line(file) - 1, text);
            text.clear();
        } else {
            text += static_cast<char>(c);
        }
        previous = c;
    }
    result.text_at(text_line(file), text);
    std::fclose(file);
    return result;
}

class TextRecord {
  public:
    // The rest of the line after the record letter, split at white space; the stream moves to
    // the next line. layout names the record ("D j k u v w k eps") for the messages; numbers
    // is how many numbers it holds. Refused when fewer stand on the line (also when the file
    // ends inside the record), or when a further word is a number or a record letter (a second
    // record on the line, or a value too many); other words behind the numbers are a comment.
    //
    // A refusal ends the process with status, after the log lines that name the record, unless
    // refusal is given: then the first cause met is kept in *refusal (in the one shape of
    // file_rule_text, or "<file>, line <n>: the record <layout> needs ...") and the reading goes
    // on without ending, for a reader that checks a file whole before it stores a value (so
    // that the window can refuse its command and stay). The values asked for after a refusal
    // are the low end of their range, never stored by such a reader.
    TextRecord(FILE* stream, const char* file, const char* layout, int numbers, ExitStatus status,
               std::string* refusal = nullptr);

    int line() const { return recordline; }
    // Whether this record was refused (only a record given a refusal to keep gets here).
    bool refused() const { return faulted; }

    // Number n (from 0) of the record: refused unless a number in full, finite, and within
    // low..high (the rule names the range and its reason).
    double real(int n, double low, double high, const char* rule) const;
    // An integer within low..high.
    int integer(int n, int low, int high, const char* rule) const;

    // Refuses number n of the record with the rule.
    void refuse(int n, const std::string& rule) const;

  private:
    // The record refused with the cause: kept, or the log lines and the end of the process.
    void fault(const std::string& logline, const std::string& cause) const;

    const char* file;
    const char* layout;
    ExitStatus status;
    std::string* refusal;
    mutable bool faulted = false;
    int recordline = 0;
    std::vector<std::string> words;
};

// A file of records refused by a reader that checked it whole (TextRecord's refusal kept):
// the status line and the log line "Error in reading <file> file", the cause, and the
// process ends with status. The batch program's way to the same cause that the window shows.
[[noreturn]] void refuse_records(const char* file, const std::string& cause, ExitStatus status);

// The words of a line of text, split at white space.
std::vector<std::string> text_words(const std::string& text);

// A word that is a real in full (what strtod reads is the whole word) and finite.
bool whole_real(const std::string& word, double& value);

// Why a word of a file is no value a field can take, in the rule's words of refuse_file_rule:
// "is not a number", "is not a number in full (...)" for a number that runs into a character
// that no number has ("0,5", "1O2.72", "0.5m"), or "cannot be stored (...)" for one that is not
// finite or beyond FIELD_MAGNITUDE_LIMIT. Empty when the word is such a value.
std::string number_word_fault(const std::string& word);
