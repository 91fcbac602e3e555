/*
 * Reads a text file whole into memory, turns each "\r\n" into "\n" and hands the text out as a
 * read-only stdio stream made with fopencookie, so the readers keep using fgetc, fscanf, ftell and
 * fseek. A registry maps each such stream to its text under a lock, so text_line can count the
 * line at the stream's position; closing the stream takes the entry out and frees the text. The
 * scan functions read integers and reals as " %d" and " %lf" do, but refuse a number with
 * characters glued behind it, or one beyond its range, and keep the word for the message.
 * TextRecord takes the rest of a line as words, checks how many numbers it holds, and either ends
 * the process through noruk_exit or, given a string to keep, records the first refusal and lets
 * its caller go on.
 */
#include "common/textfile.h"

#include "common/log.h"
#include "common/runstate.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace {
// The file's converted text and the read offset into it; created by open_text, owned by the stream
// and deleted by text_close.
struct TextCookie {
    std::string data;
    std::size_t position = 0;
};

// Every look-up, insertion and removal in registry is made under this lock.
std::mutex registrylock;
std::map<FILE*, TextCookie*> registry;

// Copies what is left from position, at most size bytes; a return of 0 once the text is used up is
// what stdio takes as the end of the file. Example: 10 bytes left and size 4096 give 10, and the
// next call gives 0.
ssize_t text_read(void* cookie, char* buffer, std::size_t size) {
    auto* text = static_cast<TextCookie*>(cookie);
    std::size_t left = text->data.size() - text->position;
    std::size_t count = size < left ? size : left;
    std::memcpy(buffer, text->data.data() + text->position, count);
    text->position += count;
    return static_cast<ssize_t>(count);
}

// SEEK_SET counts from 0; a target below 0 or past the end of the text gives -1 and leaves
// position as it was, otherwise the new position goes back through offset.
int text_seek(void* cookie, off64_t* offset, int whence) {
    auto* text = static_cast<TextCookie*>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<off64_t>(text->position);
    } else if (whence == SEEK_END) {
        base = static_cast<off64_t>(text->data.size());
    }
    off64_t target = base + *offset;
    if (target < 0 || target > static_cast<off64_t>(text->data.size())) {
        return -1;
    }
    text->position = static_cast<std::size_t>(target);
    *offset = target;
    return 0;
}

// The cookie is all the close function receives, so the registry is searched by value for the
// entry whose text it is.
int text_close(void* cookie) {
    auto* text = static_cast<TextCookie*>(cookie);
    {
        std::lock_guard<std::mutex> guard(registrylock);
        for (auto it = registry.begin(); it != registry.end(); ++it) {
            if (it->second == text) {
                registry.erase(it);
                break;
            }
        }
    }
    delete text;
    return 0;
}
} // namespace

// Null when the file cannot be opened or the cookie stream cannot be made; the file is read in
// chunks of 64 KiB.
FILE* open_text(const char* name) {
    FILE* raw = std::fopen(name, "rb");
    if (raw == nullptr) {
        return nullptr;
    }
    auto* text = new TextCookie;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, raw)) > 0) {
        text->data.append(chunk, got);
    }
    std::fclose(raw);
    // "\r\n" -> "\n"; a lone "\r" stays as it is.
    std::string& data = text->data;
    // Compacts in place: out never passes in, so each character is moved at most once. "a\r\nb"
    // becomes "a\nb"; "a\rb" stays.
    std::size_t out = 0;
    for (std::size_t in = 0; in < data.size(); ++in) {
        if (data[in] == '\r' && in + 1 < data.size() && data[in + 1] == '\n') {
            continue;
        }
        data[out++] = data[in];
    }
    data.resize(out);

    cookie_io_functions_t functions{};
    functions.read = text_read;
    functions.seek = text_seek;
    functions.close = text_close;
    // Mode "r" with no write function: the stream reads only.
    FILE* stream = fopencookie(text, "r", functions);
    if (stream == nullptr) {
        delete text;
        return nullptr;
    }
    // The stream is registered only once it exists, so a failed open leaves no entry behind.
    std::lock_guard<std::mutex> guard(registrylock);
    registry[stream] = text;
    return stream;
}

int text_line(FILE* stream) {
    long position = std::ftell(stream);
    std::lock_guard<std::mutex> guard(registrylock);
    auto it = registry.find(stream);
    if (it == registry.end() || position < 0) {
        return 0;
    }
    const std::string& data = it->second->data;
    std::size_t end = static_cast<std::size_t>(position) < data.size()
                          ? static_cast<std::size_t>(position)
                          : data.size();
    int line = 1;
    for (std::size_t n = 0; n < end; ++n) {
        if (data[n] == '\n') {
            ++line;
        }
    }
    return line;
}

namespace {
// Digits kept of a refused number for the message.
constexpr std::size_t REFUSED_TEXT_LENGTH = 40;

// A number runs into a character that no number has ("4,5", "1O2.72", "0.5m"): what stands
// behind the digits up to the next white space is taken and added to the number's text, so
// that the refusal names the word as the file has it, never the "4" in front of the comma
// with ",5" left for the next read. False when there was such a rest.
bool take_glued_rest(FILE* stream, std::string& text) {
    // White space or the end right behind the number: nothing is glued to it, and the character is
    // put back for the next read.
    int c = std::fgetc(stream);
    if (c == EOF || std::isspace(c)) {
        if (c != EOF) {
            std::ungetc(c, stream);
        }
        return true;
    }
    // The whole glued word is consumed so the next read starts at the white space, but only up to
    // REFUSED_TEXT_LENGTH characters of it are kept.
    while (c != EOF && !std::isspace(c)) {
        if (text.size() < REFUSED_TEXT_LENGTH) {
            text += static_cast<char>(c);
        }
        c = std::fgetc(stream);
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    return false;
}

// White space, sign and digits of an integer as " %d" takes them. Digits beyond what a long
// long holds only mark the number as too large, so no digit string overflows.
NumberRead scan_integer(FILE* stream, long long low, long long high, long long& value,
                        std::string* refusedtext) {
    int c = 0;
    do {
        c = std::fgetc(stream);
    } while (c != EOF && std::isspace(c));
    std::string text;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        text += static_cast<char>(c);
        c = std::fgetc(stream);
    }
    // No digit after the white space and the optional sign: missing, as "%d" would fail.
    if (c == EOF || !std::isdigit(c)) {
        // As "%d" does: the sign (like the library, which can push back one character) stays
        // consumed, the character that is not a digit is read again by the next read.
        if (c != EOF) {
            std::ungetc(c, stream);
        }
        return NumberRead::missing;
    }
    long long magnitude = 0;
    bool toolarge = false;
    while (c != EOF && std::isdigit(c)) {
        // The bound keeps magnitude * 10 + 9 within long long; past it the digits are still
        // consumed and kept for the message but no longer added. Example: "99999999999999999999"
        // is refused as too large.
        if (magnitude > (std::numeric_limits<long long>::max() - 9) / 10) {
            toolarge = true;
        } else {
            magnitude = magnitude * 10 + (c - '0');
        }
        if (text.size() < REFUSED_TEXT_LENGTH) {
            text += static_cast<char>(c);
        }
        c = std::fgetc(stream);
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    const bool infull = take_glued_rest(stream, text);
    const long long signedvalue = negative ? -magnitude : magnitude;
    // A glued rest, an overflow or a value outside low..high each refuse the number; value is left
    // unchanged.
    if (!infull || toolarge || signedvalue < low || signedvalue > high) {
        if (refusedtext != nullptr) {
            *refusedtext = text;
        }
        return NumberRead::refused;
    }
    value = signedvalue;
    return NumberRead::value;
}

// An integer refused beyond the range of its type.
template <class Integer>
NumberRead scan_within(FILE* stream, Integer& value, std::string* refusedtext) {
    // Reads as long long and checks against Integer's own range, so for int "3000000000" is
    // refused although it fits a long long.
    long long read = 0;
    NumberRead result = scan_integer(stream, std::numeric_limits<Integer>::min(),
                                     std::numeric_limits<Integer>::max(), read, refusedtext);
    if (result == NumberRead::value) {
        value = static_cast<Integer>(read);
    }
    return result;
}
} // namespace

NumberRead scan_int(FILE* stream, int& value, std::string* refusedtext) {
    return scan_within(stream, value, refusedtext);
}

NumberRead scan_long(FILE* stream, long& value, std::string* refusedtext) {
    return scan_within(stream, value, refusedtext);
}

namespace {
// A real as " %lf" reads it, refused when accept says no; the message shows what the read
// gave ("1e309" reads as inf).
NumberRead scan_accepted_real(FILE* stream, double& value, std::string* refusedtext,
                              bool (*accept)(double)) {
    // Skips the white space itself and puts the first other character back, so that start is the
    // position of the number's first character.
    double read = 0.0;
    int c = 0;
    while ((c = std::fgetc(stream)) != EOF && std::isspace(c)) {
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    const long start = std::ftell(stream);
    // Missing when fscanf finds no number there.
    if (std::fscanf(stream, "%lf", &read) != 1) {
        return NumberRead::missing;
    }
    // The number as the file has it, for a refusal: the characters the scan took (read again
    // where the stream can go back), else the value it gave.
    std::string text;
    const long end = std::ftell(stream);
    // Goes back to start and reads end - start characters again, which leaves the stream where the
    // scan left it; the cookie stream supports this seek.
    if (start >= 0 && end > start && std::fseek(stream, start, SEEK_SET) == 0) {
        for (long n = start; n < end && (c = std::fgetc(stream)) != EOF; n++) {
            if (text.size() < REFUSED_TEXT_LENGTH) {
                text += static_cast<char>(c);
            }
        }
    } else {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", read);
        text = shown;
    }
    const bool infull = take_glued_rest(stream, text);
    // The glued-rest check comes first, so "0.5m" is refused even though 0.5 would be accepted.
    if (!infull || !accept(read)) {
        if (refusedtext != nullptr) {
            *refusedtext = text;
        }
        return NumberRead::refused;
    }
    value = read;
    return NumberRead::value;
}

// For scan_real: "1e309" reads as inf and is refused.
bool finite_value(double value) {
    return std::isfinite(value);
}
} // namespace

NumberRead scan_real(FILE* stream, double& value, std::string* refusedtext) {
    return scan_accepted_real(stream, value, refusedtext, finite_value);
}

// Finite and no larger in magnitude than FIELD_MAGNITUDE_LIMIT.
bool physical_value(double value) {
    return std::isfinite(value) && std::fabs(value) <= FIELD_MAGNITUDE_LIMIT;
}

NumberRead scan_field_value(FILE* stream, double& value, std::string* refusedtext) {
    return scan_accepted_real(stream, value, refusedtext, physical_value);
}

// Message form "file, line N: value T rule".
std::string file_rule_text(const char* file, int line, const std::string& text,
                           const std::string& rule) {
    return std::string(file) + ", line " + std::to_string(line) + ": value " + text + " " + rule;
}

std::string empty_file_text(const char* file, const char* layout, const char* kind,
                            const char* remedy) {
    return std::string(file) + " holds no record \"" + layout + "\": a " + kind +
           " that is empty or comments only (remove it to " + remedy + ")";
}

// Prints the message and ends the process with status.
void refuse_file_rule(const char* file, int line, const std::string& text, const std::string& rule,
                      ExitStatus status) {
    boogie_printf("%s\n", file_rule_text(file, line, text, rule).c_str());
    noruk_exit(status);
}

void refuse_file_value(const char* file, int line, const std::string& text, ExitStatus status) {
    refuse_file_rule(file, line, text, refused_number_rule(text), status);
}

// When the word reads as a number in full and within the field limit (an integer beyond its type,
// say), number_word_fault has nothing to say and the general rule is used.
std::string refused_number_rule(const std::string& text) {
    const std::string fault = number_word_fault(text);
    return fault.empty() ? "cannot be stored (not finite, or beyond its range)" : fault;
}

// The line comes from text_line, so the stream must be one that open_text made, else the line
// shows as 0.
void refuse_read_value(FILE* stream, const char* file, const std::string& text, ExitStatus status) {
    set_statustext("Error in reading %s file", file);
    boogie_printf("Error in reading %s file\n", file);
    refuse_file_value(file, text_line(stream), text, status);
}

// Blank lines are not counted; the first text line is kept with its trailing white space cut off.
void RecordsRead::text_at(int line, const std::string& text) {
    if (text.find_first_not_of(" \t\r\f\v") == std::string::npos) {
        return;
    }
    textlines++;
    if (firsttextline == 0) {
        firsttextline = line;
        firsttext = text.substr(0, text.find_last_not_of(" \t\r\f\v") + 1);
    }
}

// A letter begins a record only after white space or at the start (previous EOF), and only when
// white space, a digit, a sign or a point follows: "F 37" does, "Fo" does not. The peeked
// character is put back.
bool record_letter_starts(FILE* stream, int previous) {
    if (previous != EOF && !std::isspace(previous)) {
        return false;
    }
    const int next = std::fgetc(stream);
    if (next == EOF) {
        return true; // a letter alone at the end: a record cut short
    }
    std::ungetc(next, stream);
    return std::isspace(next) || std::isdigit(next) || next == '-' || next == '+' || next == '.';
}

std::vector<std::string> text_words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
            start++;
        }
        std::size_t end = start;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) {
            end++;
        }
        if (end > start) {
            words.push_back(text.substr(start, end - start));
        }
        start = end;
    }
    return words;
}

// True only when strtod takes the whole word and gives a finite value without ERANGE, which strtod
// also sets on underflow, so "1e-400" is refused.
bool whole_real(const std::string& word, double& value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(read) || errno == ERANGE) {
        return false;
    }
    value = read;
    return true;
}

// Tells the three ways a word fails as a number apart; empty when it reads in full as a value
// within the field limit.
std::string number_word_fault(const std::string& word) {
    const char* start = word.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(start, &end);
    if (end == start) {
        return "is not a number";
    }
    if (end != start + word.size()) {
        return "is not a number in full (a value ends at a blank: no decimal comma, no unit, no "
               "letter)";
    }
    if (errno == ERANGE || !physical_value(value)) {
        return "cannot be stored (not finite, or beyond its range)";
    }
    return "";
}

namespace {
// Words a record's message shows of the record, at the most.
constexpr std::size_t RECORD_WORDS_SHOWN = 12;

// A single upper-case letter, as the record letters are.
bool record_word(const std::string& word) {
    return word.size() == 1 && std::isupper(static_cast<unsigned char>(word[0]));
}
} // namespace

// recordline is taken before the rest of the line is read, so it is the line the record stands on;
// the read consumes the line end.
TextRecord::TextRecord(FILE* stream, const char* filename, const char* recordlayout, int numbers,
                       ExitStatus exitstatus, std::string* kept)
    : file(filename), layout(recordlayout), status(exitstatus), refusal(kept) {
    recordline = text_line(stream);
    std::string rest;
    int c = 0;
    while ((c = std::fgetc(stream)) != EOF && c != '\n') {
        rest += static_cast<char>(c);
    }
    words = text_words(rest);
    if (static_cast<int>(words.size()) < numbers) {
        std::string shown;
        for (std::size_t n = 0; n < words.size() && n < RECORD_WORDS_SHOWN; n++) {
            shown += (n == 0 ? "" : " ") + words[n];
        }
        const std::string cause = std::string(file) + ", line " + std::to_string(recordline) +
                                  ": the record " + layout + " needs " + std::to_string(numbers) +
                                  " numbers, the line holds " + std::to_string(words.size()) +
                                  " (" + (shown.empty() ? "nothing" : shown) + ")";
        fault("Error in " + cause, "");
        return;
    }
    // Behind the numbers: a comment, but no further number and no record letter, which would
    // be a value too many or a second record that this line would hide.
    if (static_cast<int>(words.size()) > numbers) {
        double value = 0.0;
        const std::string& extra = words[static_cast<std::size_t>(numbers)];
        if (whole_real(extra, value) || record_word(extra)) {
            fault("Error in " + std::string(file) + ", line " + std::to_string(recordline) +
                      ": the record " + layout + " holds " + std::to_string(numbers) + " numbers",
                  file_rule_text(file, recordline, extra,
                                 "stands behind them: one record to a line, comments without "
                                 "numbers or record letters"));
        }
    }
}

// With a string to keep, only the first cause is stored and faulted is set, so later reads return
// their low bound instead of refusing again; without one it prints and exits with status.
void TextRecord::fault(const std::string& logline, const std::string& cause) const {
    if (refusal != nullptr) {
        // The log line without its "Error in " names the record when no value does.
        if (!faulted && refusal->empty()) {
            *refusal = cause.empty() ? logline.substr(std::strlen("Error in ")) : cause;
        }
        faulted = true;
        return;
    }
    set_statustext("Error in reading %s file", file);
    boogie_printf("%s\n", logline.c_str());
    if (!cause.empty()) {
        boogie_printf("%s\n", cause.c_str());
    }
    noruk_exit(status);
}

void TextRecord::refuse(int n, const std::string& rule) const {
    if (faulted) {
        return;
    }
    fault("Error in " + std::string(file) + ", line " + std::to_string(recordline) + ": record " +
              layout,
          file_rule_text(file, recordline, words[static_cast<std::size_t>(n)], rule));
}

// Each refusal returns low, so the caller gets a value inside its range while the refusal is kept.
// Example: "0,5" is refused as not a finite number.
double TextRecord::real(int n, double low, double high, const char* rule) const {
    double value = 0.0;
    if (faulted) {
        return low;
    }
    if (!whole_real(words[static_cast<std::size_t>(n)], value)) {
        refuse(n, "is not a finite number");
        return low;
    }
    if (value < low || value > high) {
        refuse(n, rule);
        return low;
    }
    return value;
}

// The word must read as a real and hold only signs and digits: "2.0" and "1e3" are refused, "7"
// gives 7.
int TextRecord::integer(int n, int low, int high, const char* rule) const {
    if (faulted) {
        return low;
    }
    const std::string& word = words[static_cast<std::size_t>(n)];
    double value = 0.0;
    if (!whole_real(word, value) || word.find_first_not_of("+-0123456789") != std::string::npos) {
        refuse(n, "is not an integer");
        return low;
    }
    if (value < low || value > high) {
        refuse(n, rule);
        return low;
    }
    return static_cast<int>(value);
}

void refuse_records(const char* file, const std::string& cause, ExitStatus status) {
    set_statustext("Error in reading %s file", file);
    boogie_printf("Error in reading %s file\n%s\n", file, cause.c_str());
    noruk_exit(status);
}

// The first character after white space, left unread; EOF at the end. newline tells whether
// the white space held a line end.
int peek_after_space(FILE* stream, bool& newline) {
    // newline collects whether any skipped character was a line end.
    int c = 0;
    newline = false;
    while ((c = std::fgetc(stream)) != EOF && std::isspace(c)) {
        newline = newline || c == '\n';
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    return c;
}
